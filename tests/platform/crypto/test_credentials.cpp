#include "tests/platform/crypto/test_credentials.h"

#include <openssl/bn.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <memory>
#include <iterator>
#include <stdexcept>

namespace crypto_test {

Bytes certificateFor(EVP_PKEY* key, const Bytes& serial, const std::string& uniqueIdentifier,
                     const char* notBefore = DefaultNotBefore, const char* notAfter = DefaultNotAfter);

namespace {

namespace stdfs = std::filesystem;

void check(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string("test credentials: ") + what);
}

void writeBio(const stdfs::path& file, const std::function<int(BIO*)>& write) {
    BIO* bio = BIO_new_file(file.c_str(), "wb");
    check(bio != nullptr, "open output file");
    const int ok = write(bio);
    BIO_free(bio);
    check(ok == 1, file.c_str());
}

struct Owner {
    Credentials c;
    ~Owner() {
        EVP_PKEY_free(c.key);
        std::error_code ec;
        stdfs::remove_all(c.folder, ec);
    }
};

Owner* build() {
    auto* owner = new Owner;
    Credentials& c = owner->c;
    c.folder = stdfs::temp_directory_path() / ("crypto_test_" + std::to_string(::getpid()));
    stdfs::create_directories(c.folder);
    c.password = "Cl@ve secreta 12";
    c.number = "00001000000504465028";

    c.key = EVP_RSA_gen(2048);
    check(c.key != nullptr, "RSA key");
    const auto* pass = c.password.c_str();
    const int passLength = static_cast<int>(c.password.size());

    c.keyDer = c.folder / "CSD_Sucursal.key";
    writeBio(c.keyDer, [&](BIO* b) {
        return i2d_PKCS8PrivateKey_bio(b, c.key, EVP_des_ede3_cbc(), const_cast<char*>(pass), passLength, nullptr,
                                       nullptr);
    });
    c.keyDerLegacy = c.folder / "legacy.key";
    writeBio(c.keyDerLegacy, [&](BIO* b) {
        return i2d_PKCS8PrivateKey_nid_bio(b, c.key, NID_pbe_WithSHA1And3_Key_TripleDES_CBC, const_cast<char*>(pass),
                                           passLength, nullptr, nullptr);
    });
    c.keyPem = c.folder / "key.pem";
    writeBio(c.keyPem, [&](BIO* b) {
        return PEM_write_bio_PKCS8PrivateKey(b, c.key, EVP_aes_256_cbc(), const_cast<char*>(pass), passLength,
                                             nullptr, nullptr);
    });
    c.keyClearDer = c.folder / "clear.key";
    writeBio(c.keyClearDer,
             [&](BIO* b) { return i2d_PKCS8PrivateKey_bio(b, c.key, nullptr, nullptr, 0, nullptr, nullptr); });
    c.keyRsaPem = c.folder / "rsa.pem";
    writeBio(c.keyRsaPem, [&](BIO* b) {
        return PEM_write_bio_PrivateKey_traditional(b, c.key, nullptr, nullptr, 0, nullptr, nullptr);
    });
    EVP_PKEY* other = EVP_RSA_gen(2048);
    check(other != nullptr, "other RSA key");
    c.otherKeyDer = c.folder / "Otra_Sucursal.key";
    writeBio(c.otherKeyDer, [&](BIO* b) {
        return i2d_PKCS8PrivateKey_bio(b, other, EVP_des_ede3_cbc(), const_cast<char*>(pass), passLength, nullptr,
                                       nullptr);
    });
    EVP_PKEY_free(other);
    EVP_PKEY* ec = EVP_EC_gen("P-256");
    check(ec != nullptr, "EC key");
    c.ecKeyPem = c.folder / "ec.pem";
    writeBio(c.ecKeyPem,
             [&](BIO* b) { return PEM_write_bio_PrivateKey(b, ec, nullptr, nullptr, 0, nullptr, nullptr); });
    EVP_PKEY_free(ec);

    const Bytes der = certificateFor(c.key, bytesOf(c.number), "AAA010101AAA / XAXX010101000");
    c.certificateDer = c.folder / "00001000000504465028.cer";
    std::ofstream(c.certificateDer, std::ios::binary).write(reinterpret_cast<const char*>(der.data()),
                                                            static_cast<std::streamsize>(der.size()));
    const unsigned char* p = der.data();
    X509* certificate = d2i_X509(nullptr, &p, static_cast<long>(der.size()));
    check(certificate != nullptr, "reread certificate");
    c.certificatePem = c.folder / "certificate.pem";
    writeBio(c.certificatePem, [&](BIO* b) { return PEM_write_bio_X509(b, certificate); });
    X509_free(certificate);
    return owner;
}

}  // namespace

const Credentials& credentials() {
    static std::unique_ptr<Owner> owner(build());
    return owner->c;
}

Bytes certificateFor(EVP_PKEY* key, const Bytes& serial, const std::string& uniqueIdentifier,
                     const char* notBefore, const char* notAfter) {
    X509* x = X509_new();
    check(x != nullptr, "certificate");
    X509_set_version(x, 2);
    BIGNUM* number = BN_bin2bn(serial.data(), static_cast<int>(serial.size()), nullptr);
    ASN1_INTEGER* serialNumber = BN_to_ASN1_INTEGER(number, nullptr);
    X509_set_serialNumber(x, serialNumber);
    ASN1_INTEGER_free(serialNumber);
    BN_free(number);
    check(ASN1_TIME_set_string_X509(X509_getm_notBefore(x), notBefore) == 1, "not before");
    check(ASN1_TIME_set_string_X509(X509_getm_notAfter(x), notAfter) == 1, "not after");

    X509_NAME* name = X509_get_subject_name(x);
    auto add = [&](int nid, const std::string& value) {
        check(X509_NAME_add_entry_by_NID(name, nid, MBSTRING_UTF8,
                                         reinterpret_cast<const unsigned char*>(value.c_str()), -1, -1, 0) == 1,
              "subject entry");
    };
    add(NID_commonName, "EMPRESA DE PRUEBA SA DE CV");
    if (!uniqueIdentifier.empty()) add(NID_x500UniqueIdentifier, uniqueIdentifier);
    add(NID_serialNumber, " / XEXX010101HNEXXXA4");
    X509_set_issuer_name(x, name);
    X509_set_pubkey(x, key);
    check(X509_sign(x, key, EVP_sha256()) > 0, "sign certificate");

    unsigned char* buffer = nullptr;
    const int length = i2d_X509(x, &buffer);
    check(length > 0, "encode certificate");
    Bytes der(buffer, buffer + length);
    OPENSSL_free(buffer);
    X509_free(x);
    return der;
}

Bytes makeCertificate(const Bytes& serial, const std::string& uniqueIdentifier, const char* notBefore,
                      const char* notAfter) {
    return certificateFor(credentials().key, serial, uniqueIdentifier, notBefore, notAfter);
}

Bytes referenceSignature(const Bytes& data, const EVP_MD* digest) {
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    std::size_t length = 0;
    check(EVP_DigestSignInit(ctx, nullptr, digest, nullptr, credentials().key) == 1, "sign init");
    check(EVP_DigestSign(ctx, nullptr, &length, data.data(), data.size()) == 1, "sign size");
    Bytes signature(length);
    check(EVP_DigestSign(ctx, signature.data(), &length, data.data(), data.size()) == 1, "sign");
    EVP_MD_CTX_free(ctx);
    signature.resize(length);
    return signature;
}

std::string toBase64(const Bytes& bytes) {
    std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int length =
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), bytes.data(), static_cast<int>(bytes.size()));
    text.resize(static_cast<std::size_t>(length));
    return text;
}

Bytes bytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

Bytes readAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace crypto_test
