#include "platform/crypto/internal/openssl_error.h"

#include <openssl/err.h>

#include "platform/automation/error.h"

namespace crypto::internal {

void raiseWithReason(int number, std::string description) {
    const unsigned long code = ERR_peek_last_error();
    if (code != 0) {
        if (const char* reason = ERR_reason_error_string(code))
            description += std::string(" (detalle de OpenSSL: ") + reason + ")";
    }
    ERR_clear_error();
    automation::raise(number, std::move(description));
}

void clearLibraryErrors() { ERR_clear_error(); }

}  // namespace crypto::internal
