#include "platform/crypto/internal/read_file.h"

#include <fstream>
#include <iterator>

#include "platform/crypto/errors.h"

namespace crypto::internal {

automation::Bytes readFile(const std::filesystem::path& file, const char* what) {
    std::error_code ec;
    if (file.empty() || !std::filesystem::is_regular_file(file, ec))
        automation::raise(errors::FileNotFound,
                          std::string("No se encontró el archivo ") + what + " '" + file.string() + "'.");
    std::ifstream in(file, std::ios::binary);
    automation::Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad() || !in.is_open())
        automation::raise(errors::FileNotFound,
                          std::string("No se pudo leer el archivo ") + what + " '" + file.string() + "'.");
    return bytes;
}

}  // namespace crypto::internal
