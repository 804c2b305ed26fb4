#pragma once
// A throwaway seal certificate and its key, made with OpenSSL when the tests start and written
// in every form the service reads. Nothing here comes from outside the test.

#include <openssl/evp.h>

#include <filesystem>
#include <string>

#include "platform/automation/variant.h"

namespace crypto_test {

using automation::Bytes;

struct Credentials {
    std::filesystem::path folder;
    std::string password;  // opens every encrypted key form below

    std::filesystem::path keyDer;        // PKCS#8 DER, PBES2 with triple DES: as the tax authority hands it out
    std::filesystem::path keyDerLegacy;  // PKCS#8 DER, the older PKCS#12 password scheme
    std::filesystem::path keyPem;        // PKCS#8 PEM, encrypted
    std::filesystem::path keyClearDer;   // PKCS#8 DER in clear
    std::filesystem::path keyRsaPem;     // the older RSA PEM form, in clear
    std::filesystem::path ecKeyPem;      // an elliptic-curve key, which cannot seal
    std::filesystem::path otherKeyDer;   // another RSA key, as keyDer and with the same password:
                                         // a key that belongs to no certificate here

    std::filesystem::path certificateDer;
    std::filesystem::path certificatePem;
    std::string number;  // the certificate number written into its serial

    EVP_PKEY* key = nullptr;  // the RSA key itself, for reference signatures
};

const Credentials& credentials();

// The validity of the test's certificates (ASN.1 time, UTC) unless one is given.
inline constexpr const char* DefaultNotBefore = "20120518114351Z";
inline constexpr const char* DefaultNotAfter = "20370518114351Z";

// A certificate for the test key with the given serial bytes and, when not empty, the given
// unique identifier in the subject; DER.
Bytes makeCertificate(const Bytes& serial, const std::string& uniqueIdentifier,
                      const char* notBefore = DefaultNotBefore, const char* notAfter = DefaultNotAfter);

// The test's own RSA signature with the digest, made directly with OpenSSL.
Bytes referenceSignature(const Bytes& data, const EVP_MD* digest);

std::string toBase64(const Bytes& bytes);
Bytes bytesOf(std::string_view text);
Bytes readAll(const std::filesystem::path& file);

}  // namespace crypto_test
