// Built while the platform has no HTTP client: every call of the account service fails as an
// unreachable service does, so the callers show their connection message.
#include "cfdi/account_service.h"

#include "cfdi/operations.h"

namespace cfdi {

std::string accountServicePage(std::string_view normalPath, std::string_view) { return std::string(normalPath); }

std::string postForm(const std::string&) {
    automation::raise(OperationNotAvailable, "La operación HTTP POST no está disponible");
}

}  // namespace cfdi
