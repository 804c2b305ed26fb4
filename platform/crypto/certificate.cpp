#include "platform/crypto/certificate.h"

#include <openssl/asn1.h>
#include <openssl/bn.h>
#include <openssl/objects.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <algorithm>
#include <cctype>
#include <ctime>

#include "platform/crypto/errors.h"
#include "platform/crypto/internal/base64.h"
#include "platform/crypto/internal/handles.h"
#include "platform/crypto/internal/openssl_error.h"
#include "platform/crypto/internal/read_file.h"

namespace crypto {

struct Certificate::Handle {
    internal::X509Ptr certificate;
};

namespace {

using BignumPtr = std::unique_ptr<BIGNUM, internal::Deleter<BN_free>>;

bool isPem(const Bytes& data) {
    static constexpr std::string_view marker = "-----BEGIN";
    return std::search(data.begin(), data.end(), marker.begin(), marker.end()) != data.end();
}

runtime::Date toDate(const ASN1_TIME* time) {
    std::tm parts{};
    if (time == nullptr || ASN1_TIME_to_tm(time, &parts) != 1)
        internal::raiseWithReason(errors::CertificateUnreadable, "No se puede leer la vigencia del certificado");
    return runtime::fromCivil(parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min,
                              parts.tm_sec);
}

std::string entryText(const X509_NAME_ENTRY* entry) {
    const ASN1_STRING* value = X509_NAME_ENTRY_get_data(entry);
    unsigned char* utf8 = nullptr;
    const int length = ASN1_STRING_to_UTF8(&utf8, value);
    if (length >= 0) {
        std::string text(reinterpret_cast<char*>(utf8), static_cast<std::size_t>(length));
        OPENSSL_free(utf8);
        return text;
    }
    // Some issuers store the unique identifier with a type the converter does not take; its
    // bytes are the text all the same.
    internal::clearLibraryErrors();
    return std::string(reinterpret_cast<const char*>(ASN1_STRING_get0_data(value)),
                       static_cast<std::size_t>(ASN1_STRING_length(value)));
}

std::string trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return std::string(text.substr(first, last - first + 1));
}

}  // namespace

Certificate::Certificate(std::unique_ptr<Handle> handle) : handle_(std::move(handle)) {}
Certificate::Certificate(Certificate&&) noexcept = default;
Certificate& Certificate::operator=(Certificate&&) noexcept = default;
Certificate::~Certificate() = default;

Certificate Certificate::fromFile(const std::filesystem::path& file) {
    return load(internal::readFile(file, "del certificado"), "El archivo '" + file.string() + "'");
}

Certificate Certificate::fromBytes(const Bytes& data) { return load(data, "Los datos"); }

Certificate Certificate::load(const Bytes& data, const std::string& source) {
    X509* certificate = nullptr;
    if (isPem(data)) {
        internal::BioPtr bio(BIO_new_mem_buf(data.data(), static_cast<int>(data.size())));
        if (bio) certificate = PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr);
    } else {
        const unsigned char* p = data.data();
        certificate = d2i_X509(nullptr, &p, static_cast<long>(data.size()));
    }
    if (certificate == nullptr)
        internal::raiseWithReason(errors::CertificateUnreadable, source + " no contiene un certificado que pueda leerse");
    return Certificate(std::make_unique<Handle>(Handle{internal::X509Ptr(certificate)}));
}

std::string Certificate::number() const {
    const ASN1_INTEGER* serial = X509_get0_serialNumber(handle_->certificate.get());
    const unsigned char* bytes = ASN1_STRING_get0_data(serial);
    const int length = ASN1_STRING_length(serial);
    std::string digits(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(length));
    if (!digits.empty() && std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return digits;

    BignumPtr value(ASN1_INTEGER_to_BN(serial, nullptr));
    char* decimal = value ? BN_bn2dec(value.get()) : nullptr;
    if (decimal == nullptr)
        internal::raiseWithReason(errors::CertificateUnreadable, "No se puede leer el número de serie del certificado");
    std::string text(decimal);
    OPENSSL_free(decimal);
    return text;
}

std::string Certificate::serialHex() const {
    BignumPtr value(ASN1_INTEGER_to_BN(X509_get0_serialNumber(handle_->certificate.get()), nullptr));
    char* hex = value ? BN_bn2hex(value.get()) : nullptr;
    if (hex == nullptr)
        internal::raiseWithReason(errors::CertificateUnreadable, "No se puede leer el número de serie del certificado");
    std::string text(hex);
    OPENSSL_free(hex);
    return text;
}

Bytes Certificate::der() const {
    unsigned char* buffer = nullptr;
    const int length = i2d_X509(handle_->certificate.get(), &buffer);
    if (length < 0) internal::raiseWithReason(errors::CertificateUnreadable, "No se puede codificar el certificado");
    Bytes bytes(buffer, buffer + length);
    OPENSSL_free(buffer);
    return bytes;
}

std::string Certificate::derBase64() const { return internal::encodeBase64(der()); }

runtime::Date Certificate::validFrom() const { return toDate(X509_get0_notBefore(handle_->certificate.get())); }
runtime::Date Certificate::validTo() const { return toDate(X509_get0_notAfter(handle_->certificate.get())); }

std::string Certificate::subject() const {
    internal::BioPtr bio(BIO_new(BIO_s_mem()));
    if (!bio || X509_NAME_print_ex(bio.get(), X509_get_subject_name(handle_->certificate.get()), 0,
                                   XN_FLAG_RFC2253 & ~ASN1_STRFLGS_ESC_MSB) < 0)
        internal::raiseWithReason(errors::CertificateUnreadable, "No se puede leer el titular del certificado");
    char* data = nullptr;
    const long length = BIO_get_mem_data(bio.get(), &data);
    return std::string(data, static_cast<std::size_t>(length));
}

std::string Certificate::subjectRfc() const {
    const X509_NAME* name = X509_get_subject_name(handle_->certificate.get());
    const int index = X509_NAME_get_index_by_NID(name, NID_x500UniqueIdentifier, -1);
    if (index < 0) return {};
    const std::string text = entryText(X509_NAME_get_entry(name, index));
    return trim(std::string_view(text).substr(0, text.find('/')));
}

Bytes Certificate::publicKeyDer() const {
    EVP_PKEY* key = X509_get0_pubkey(handle_->certificate.get());
    if (key == nullptr)
        internal::raiseWithReason(errors::CertificateUnreadable, "No se puede leer la llave pública del certificado");
    return internal::publicKeyDer(key);
}

bool Certificate::matches(const PrivateKey& key) const { return publicKeyDer() == key.publicKeyDer(); }

bool Certificate::verify(const Bytes& data, const Bytes& signature, Digest algorithm) const {
    EVP_PKEY* key = X509_get0_pubkey(handle_->certificate.get());
    internal::MdCtxPtr ctx(EVP_MD_CTX_new());
    if (key == nullptr || !ctx ||
        EVP_DigestVerifyInit(ctx.get(), nullptr, internal::messageDigest(static_cast<int>(algorithm)), nullptr,
                             key) != 1)
        internal::raiseWithReason(errors::SigningFailed, "No se puede comprobar la firma");
    const bool valid =
        EVP_DigestVerify(ctx.get(), signature.data(), signature.size(), data.data(), data.size()) == 1;
    internal::clearLibraryErrors();
    return valid;
}

bool Certificate::verifyBase64(const Bytes& data, std::string_view signatureBase64, Digest algorithm) const {
    Bytes signature;
    try {
        signature = internal::decodeBase64(signatureBase64);
    } catch (const automation::AutomationError&) {
        return false;  // not a signature at all
    }
    return verify(data, signature, algorithm);
}

}  // namespace crypto
