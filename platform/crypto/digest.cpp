#include "platform/crypto/digest.h"

#include <openssl/evp.h>

#include "platform/crypto/errors.h"
#include "platform/crypto/internal/handles.h"
#include "platform/crypto/internal/openssl_error.h"

namespace crypto {

namespace internal {

const EVP_MD* messageDigest(int algorithm) {
    switch (static_cast<Digest>(algorithm)) {
    case Digest::Sha1: return EVP_sha1();
    case Digest::Sha256: return EVP_sha256();
    case Digest::Md5: return EVP_md5();
    }
    automation::raise(automation::errors::InvalidCall, "Algoritmo de resumen desconocido.");
}

}  // namespace internal

namespace {

Bytes digestOf(Digest algorithm, const unsigned char* data, std::size_t size) {
    Bytes out(EVP_MAX_MD_SIZE);
    unsigned int length = 0;
    if (EVP_Digest(data, size, out.data(), &length, internal::messageDigest(static_cast<int>(algorithm)), nullptr) != 1)
        internal::raiseWithReason(errors::SigningFailed, "No se pudo calcular el resumen");
    out.resize(length);
    return out;
}

}  // namespace

Bytes digest(Digest algorithm, const Bytes& data) { return digestOf(algorithm, data.data(), data.size()); }

Bytes digest(Digest algorithm, std::string_view data) {
    return digestOf(algorithm, reinterpret_cast<const unsigned char*>(data.data()), data.size());
}

std::string toHex(const Bytes& bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (auto b : bytes) {
        text.push_back(digits[b >> 4]);
        text.push_back(digits[b & 0x0f]);
    }
    return text;
}

}  // namespace crypto
