#include "platform/crypto/internal/read_file.h"

#include <fstream>
#include <iterator>

#include "platform/crypto/errors.h"

namespace crypto::internal {

automation::Bytes readFile(const std::filesystem::path& file, const char* what) {
    std::error_code ec;
    // Said in the clerk's words: which of the seal's files it is tells more than the kind.
    if (file.empty() || !std::filesystem::is_regular_file(file, ec))
        throw automation::AutomationError(errors::FileNotFound,
                                          std::string("No se encontró el archivo ") + what + " '" + file.string() + "'.")
            .about(file.string())
            .saidForTheClerk();
    std::ifstream in(file, std::ios::binary);
    automation::Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad() || !in.is_open())
        throw automation::AutomationError(errors::FileNotFound,
                                          std::string("No se pudo leer el archivo ") + what + " '" + file.string() + "'.")
            .about(file.string())
            .saidForTheClerk();
    return bytes;
}

}  // namespace crypto::internal
