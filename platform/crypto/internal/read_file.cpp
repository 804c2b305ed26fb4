#include "platform/crypto/internal/read_file.h"

#include <fstream>
#include <iterator>

#include "platform/crypto/errors.h"

namespace crypto::internal {

automation::Bytes readFile(const std::filesystem::path& file, const char* what) {
    std::error_code ec;
    if (file.empty() || !std::filesystem::is_regular_file(file, ec))
        automation::raise(errors::FileNotFound,
                          std::string("The ") + what + " file '" + file.string() + "' was not found.");
    std::ifstream in(file, std::ios::binary);
    automation::Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad() || !in.is_open())
        automation::raise(errors::FileNotFound,
                          std::string("The ") + what + " file '" + file.string() + "' could not be read.");
    return bytes;
}

}  // namespace crypto::internal
