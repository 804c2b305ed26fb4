#pragma once
// An X.509 certificate as the tax authority issues it for seals and signatures (".cer",
// DER; PEM is read too): the certificate number that the vouchers carry, its text form for
// the vouchers, its validity and its owner's tax id.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/automation/variant.h"
#include "platform/crypto/digest.h"
#include "platform/crypto/private_key.h"
#include "platform/runtime/date.h"

namespace crypto {

class Certificate {
public:
    // Raise errors::FileNotFound or errors::CertificateUnreadable.
    static Certificate fromFile(const std::filesystem::path& file);
    static Certificate fromBytes(const Bytes& data);

    Certificate(Certificate&&) noexcept;
    Certificate& operator=(Certificate&&) noexcept;
    ~Certificate();

    // The certificate number ("noCertificado", 20 digits): the tax authority writes it as the
    // ASCII digits that make up the serial number's bytes. A serial that is not made of ASCII
    // digits (a certificate from elsewhere) gives its decimal value instead.
    std::string number() const;
    std::string serialHex() const;  // upper case, no separators

    Bytes der() const;
    std::string derBase64() const;  // standard alphabet, "=" padding, no line breaks

    // Validity, in UTC.
    runtime::Date validFrom() const;
    runtime::Date validTo() const;

    // The subject in one line (RFC 2253 order and escaping, UTF-8).
    std::string subject() const;
    // The owner's tax id (RFC): the first of the identifiers in the subject's unique
    // identifier ("AAA010101AAA / XAXX010101000" gives "AAA010101AAA"); "" when absent.
    std::string subjectRfc() const;

    // The certificate's public key as DER; and whether `key` is the private key it was issued
    // for (a seal made with any other key does not verify against it).
    Bytes publicKeyDer() const;
    bool matches(const PrivateKey& key) const;

    // True when `signature` is this certificate's key's signature over `data` with the digest.
    // A wrong or damaged signature answers false; nothing is raised for it.
    bool verify(const Bytes& data, const Bytes& signature, Digest algorithm = Digest::Sha1) const;
    bool verifyBase64(const Bytes& data, std::string_view signatureBase64, Digest algorithm = Digest::Sha1) const;

private:
    struct Handle;
    explicit Certificate(std::unique_ptr<Handle> handle);
    static Certificate load(const Bytes& data, const std::string& source);
    std::unique_ptr<Handle> handle_;
};

}  // namespace crypto
