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

PrivateKey::PrivateKey(std::unique_ptr<Handle> handle) : handle_(std::move(handle)) {}
PrivateKey::PrivateKey(PrivateKey&&) noexcept = default;
PrivateKey& PrivateKey::operator=(PrivateKey&&) noexcept = default;
PrivateKey::~PrivateKey() = default;

PrivateKey PrivateKey::fromFile(const std::filesystem::path& file, std::string_view password) {
    return load(internal::readFile(file, "private key"), password, "The file '" + file.string() + "'");
}

PrivateKey PrivateKey::fromBytes(const Bytes& data, std::string_view password) {
    return load(data, password, "The data");
}

PrivateKey PrivateKey::load(const Bytes& data, std::string_view password, const std::string& source) {
    EVP_PKEY* key = nullptr;
    DecoderPtr decoder(
        OSSL_DECODER_CTX_new_for_pkey(&key, nullptr, nullptr, nullptr, EVP_PKEY_KEYPAIR, nullptr, nullptr));
    if (!decoder) internal::raiseWithReason(errors::KeyUnreadable, "The private key reader could not be set up");
    OSSL_DECODER_CTX_set_passphrase_cb(decoder.get(), &passwordCallback, &password);

    const unsigned char* p = data.data();
    std::size_t left = data.size();
    const bool decoded = !data.empty() && OSSL_DECODER_from_data(decoder.get(), &p, &left) == 1 && key != nullptr;
    internal::PkeyPtr owned(key);
    if (!decoded) {
        internal::clearLibraryErrors();
        if (isEncrypted(data))
            automation::raise(errors::WrongPassword,
                              "The private key could not be opened: the password is wrong or the key file is damaged.");
        automation::raise(errors::KeyUnreadable, source + " holds no private key that can be read.");
    }
    if (!EVP_PKEY_is_a(owned.get(), "RSA"))
        automation::raise(errors::KeyUnreadable, source + " holds a private key that is not an RSA key.");
    return PrivateKey(std::make_unique<Handle>(Handle{std::move(owned)}));
}

Bytes PrivateKey::sign(const Bytes& data, Digest algorithm) const {
    internal::MdCtxPtr ctx(EVP_MD_CTX_new());
    if (!ctx ||
        EVP_DigestSignInit(ctx.get(), nullptr, internal::messageDigest(static_cast<int>(algorithm)), nullptr,
                           handle_->key.get()) != 1)
        internal::raiseWithReason(errors::SigningFailed, "The signature could not be prepared");
    std::size_t length = 0;
    if (EVP_DigestSign(ctx.get(), nullptr, &length, data.data(), data.size()) != 1)
        internal::raiseWithReason(errors::SigningFailed, "The signature could not be made");
    Bytes signature(length);
    if (EVP_DigestSign(ctx.get(), signature.data(), &length, data.data(), data.size()) != 1)
        internal::raiseWithReason(errors::SigningFailed, "The signature could not be made");
    signature.resize(length);
    return signature;
}

int PrivateKey::bits() const { return EVP_PKEY_get_bits(handle_->key.get()); }

void wipe(std::string& secret) {
    if (!secret.empty()) OPENSSL_cleanse(secret.data(), secret.size());
    secret.clear();
}

}  // namespace crypto
