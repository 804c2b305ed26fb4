#pragma once
// A private key read from the file the tax authority hands out with a seal or signature
// certificate: PKCS#8 in DER, encrypted with the owner's password. PEM files (PKCS#8,
// encrypted or not, and the older RSA form) are read too. Only RSA keys sign seals.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/automation/variant.h"
#include "platform/crypto/digest.h"

namespace crypto {

class PrivateKey {
public:
    // The password opens an encrypted key and is ignored for a key stored in clear. Raises
    // errors::FileNotFound, errors::WrongPassword (an encrypted key that the password does not
    // open) or errors::KeyUnreadable (not a key, or not an RSA key). The password is never part
    // of a description.
    static PrivateKey fromFile(const std::filesystem::path& file, std::string_view password);
    static PrivateKey fromBytes(const Bytes& data, std::string_view password);

    PrivateKey(PrivateKey&&) noexcept;
    PrivateKey& operator=(PrivateKey&&) noexcept;
    ~PrivateKey();

    // The RSA signature (PKCS#1 v1.5) over the digest of `data`.
    Bytes sign(const Bytes& data, Digest algorithm = Digest::Sha1) const;

    int bits() const;

    // The key's public half as DER, to compare with a certificate's (Certificate::matches).
    Bytes publicKeyDer() const;

private:
    struct Handle;
    explicit PrivateKey(std::unique_ptr<Handle> handle);
    static PrivateKey load(const Bytes& data, std::string_view password, const std::string& source);
    std::unique_ptr<Handle> handle_;
};

// Overwrites a secret (a password) with zeros in a way the compiler keeps, then empties it.
void wipe(std::string& secret);

}  // namespace crypto
