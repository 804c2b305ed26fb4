#include "platform/crypto/seal.h"

#include "platform/crypto/internal/base64.h"

namespace crypto {

std::string seal(std::string_view dataBase64, const std::filesystem::path& keyFile, std::string_view password,
                 Digest algorithm) {
    const Bytes data = internal::decodeBase64(dataBase64);
    return sealBytes(PrivateKey::fromFile(keyFile, password), data, algorithm);
}

std::string sealBytes(const PrivateKey& key, const Bytes& data, Digest algorithm) {
    return internal::encodeBase64(key.sign(data, algorithm));
}

}  // namespace crypto
