#include "platform/crypto/private_key.h"

#include <openssl/crypto.h>

#include <openssl/decoder.h>
#include <openssl/x509.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/crypto/errors.h"
#include "platform/crypto/internal/handles.h"
#include "platform/crypto/internal/openssl_error.h"
#include "platform/crypto/internal/read_file.h"

namespace crypto {

struct PrivateKey::Handle {
    internal::PkeyPtr key;
};

namespace {

using DecoderPtr = std::unique_ptr<OSSL_DECODER_CTX, internal::Deleter<OSSL_DECODER_CTX_free>>;

// Hands the password to the decoder only when it asks, so a key stored in clear ignores it.
int passwordCallback(char* buffer, std::size_t size, std::size_t* length, const OSSL_PARAM*, void* arg) {
    const auto* password = static_cast<const std::string_view*>(arg);
    if (password->size() > size) return 0;
    std::memcpy(buffer, password->data(), password->size());
    *length = password->size();
    return 1;
}

bool contains(const Bytes& data, std::string_view text) {
    return std::search(data.begin(), data.end(), text.begin(), text.end()) != data.end();
}

// An encrypted key that would not open: the password is wrong (or the file is damaged, which
// the user cannot tell apart either).
bool isEncrypted(const Bytes& data) {
    if (contains(data, "-----BEGIN ENCRYPTED PRIVATE KEY-----") || contains(data, "Proc-Type: 4,ENCRYPTED"))
        return true;
    const unsigned char* p = data.data();
    X509_SIG* wrapped = d2i_X509_SIG(nullptr, &p, static_cast<long>(data.size()));
    const bool whole = wrapped != nullptr && p == data.data() + data.size();
    X509_SIG_free(wrapped);
    return whole;
}

}  // namespace

namespace internal {

automation::Bytes publicKeyDer(EVP_PKEY* key) {
    unsigned char* buffer = nullptr;
    const int length = i2d_PUBKEY(key, &buffer);
    if (length < 0) raiseWithReason(errors::KeyUnreadable, "No se puede leer la llave pública");
    automation::Bytes bytes(buffer, buffer + length);
    OPENSSL_free(buffer);
    return bytes;
}

}  // namespace internal

PrivateKey::PrivateKey(std::unique_ptr<Handle> handle) : handle_(std::move(handle)) {}
PrivateKey::PrivateKey(PrivateKey&&) noexcept = default;
PrivateKey& PrivateKey::operator=(PrivateKey&&) noexcept = default;
PrivateKey::~PrivateKey() = default;

PrivateKey PrivateKey::fromFile(const std::filesystem::path& file, std::string_view password) {
    return load(internal::readFile(file, "de la llave privada"), password, "El archivo '" + file.string() + "'");
}

PrivateKey PrivateKey::fromBytes(const Bytes& data, std::string_view password) {
    return load(data, password, "Los datos");
}

PrivateKey PrivateKey::load(const Bytes& data, std::string_view password, const std::string& source) {
    EVP_PKEY* key = nullptr;
    DecoderPtr decoder(
        OSSL_DECODER_CTX_new_for_pkey(&key, nullptr, nullptr, nullptr, EVP_PKEY_KEYPAIR, nullptr, nullptr));
    if (!decoder) internal::raiseWithReason(errors::KeyUnreadable, "No se pudo preparar la lectura de la llave privada");
    OSSL_DECODER_CTX_set_passphrase_cb(decoder.get(), &passwordCallback, &password);

    const unsigned char* p = data.data();
    std::size_t left = data.size();
    const bool decoded = !data.empty() && OSSL_DECODER_from_data(decoder.get(), &p, &left) == 1 && key != nullptr;
    internal::PkeyPtr owned(key);
    if (!decoded) {
        internal::clearLibraryErrors();
        if (isEncrypted(data))
            automation::raise(errors::WrongPassword,
                              "No se pudo abrir la llave privada: la contraseña es incorrecta o el archivo de la "
                              "llave está dañado.");
        automation::raise(errors::KeyUnreadable, source + " no contiene una llave privada que pueda leerse.");
    }
    if (!EVP_PKEY_is_a(owned.get(), "RSA"))
        automation::raise(errors::KeyUnreadable, source + " contiene una llave privada que no es RSA.");
    return PrivateKey(std::make_unique<Handle>(Handle{std::move(owned)}));
}

Bytes PrivateKey::sign(const Bytes& data, Digest algorithm) const {
    internal::MdCtxPtr ctx(EVP_MD_CTX_new());
    if (!ctx ||
        EVP_DigestSignInit(ctx.get(), nullptr, internal::messageDigest(static_cast<int>(algorithm)), nullptr,
                           handle_->key.get()) != 1)
        internal::raiseWithReason(errors::SigningFailed, "No se pudo preparar la firma");
    std::size_t length = 0;
    if (EVP_DigestSign(ctx.get(), nullptr, &length, data.data(), data.size()) != 1)
        internal::raiseWithReason(errors::SigningFailed, "No se pudo hacer la firma");
    Bytes signature(length);
    if (EVP_DigestSign(ctx.get(), signature.data(), &length, data.data(), data.size()) != 1)
        internal::raiseWithReason(errors::SigningFailed, "No se pudo hacer la firma");
    signature.resize(length);
    return signature;
}

int PrivateKey::bits() const { return EVP_PKEY_get_bits(handle_->key.get()); }

Bytes PrivateKey::publicKeyDer() const { return internal::publicKeyDer(handle_->key.get()); }

void wipe(std::string& secret) {
    if (!secret.empty()) OPENSSL_cleanse(secret.data(), secret.size());
    secret.clear();
}

}  // namespace crypto
