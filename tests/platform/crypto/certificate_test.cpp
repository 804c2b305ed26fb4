#include "platform/crypto/certificate.h"

#include <gtest/gtest.h>

#include "platform/crypto/errors.h"
#include "platform/crypto/private_key.h"
#include "tests/platform/crypto/test_credentials.h"

namespace {

using crypto::Certificate;
using crypto::Digest;
using crypto_test::credentials;

TEST(CertificateTest, DerAndPemGiveTheVoucherFields) {
    const auto& c = credentials();
    const auto fileBytes = crypto_test::readAll(c.certificateDer);
    for (const auto& file : {c.certificateDer, c.certificatePem}) {
        SCOPED_TRACE(file.string());
        const Certificate certificate = Certificate::fromFile(file);
        EXPECT_EQ(certificate.number(), "00001000000504465028");
        EXPECT_EQ(certificate.serialHex(), "3030303031303030303030353034343635303238");
        // The voucher carries the DER file's bytes; a PEM file gives the same DER.
        EXPECT_EQ(certificate.der(), fileBytes);
        EXPECT_EQ(certificate.derBase64(), crypto_test::toBase64(fileBytes));
        EXPECT_EQ(certificate.validFrom(), runtime::fromCivil(2012, 5, 18, 11, 43, 51));
        EXPECT_EQ(certificate.validTo(), runtime::fromCivil(2037, 5, 18, 11, 43, 51));
        EXPECT_EQ(certificate.subjectRfc(), "AAA010101AAA");
        EXPECT_NE(certificate.subject().find("CN=EMPRESA DE PRUEBA SA DE CV"), std::string::npos)
            << certificate.subject();
    }
}

TEST(CertificateTest, OwnerTaxIdAndNumberForOtherShapes) {
    // A person's certificate names one tax id; a certificate from elsewhere has neither the
    // identifier nor a serial written in digits.
    const Certificate person = Certificate::fromBytes(
        crypto_test::makeCertificate(crypto_test::bytesOf("00001000000504465029"), " XAXX010101000 "));
    EXPECT_EQ(person.subjectRfc(), "XAXX010101000");
    EXPECT_EQ(person.number(), "00001000000504465029");

    const Certificate other = Certificate::fromBytes(crypto_test::makeCertificate({0x12, 0x34}, ""));
    EXPECT_EQ(other.subjectRfc(), "");
    EXPECT_EQ(other.number(), "4660");
    EXPECT_EQ(other.serialHex(), "1234");
}

TEST(CertificateTest, UnreadableCertificates) {
    const auto& c = credentials();
    struct Case {
        std::filesystem::path file;
        int number;
    };
    for (const auto& k : {Case{c.folder / "missing.cer", crypto::errors::FileNotFound},
                          Case{c.keyDer, crypto::errors::CertificateUnreadable},
                          Case{c.keyPem, crypto::errors::CertificateUnreadable}}) {
        SCOPED_TRACE(k.file.string());
        try {
            Certificate::fromFile(k.file);
            ADD_FAILURE() << "no error";
        } catch (const automation::AutomationError& e) {
            EXPECT_EQ(e.number(), k.number);
            EXPECT_NE(e.description().find(k.file.filename().string()), std::string::npos) << e.description();
        }
    }
    EXPECT_THROW(Certificate::fromBytes({}), automation::AutomationError);
}

// The certificate knows its own key in every form the key is kept, and no other key.
TEST(CertificateTest, MatchesOnlyTheKeyItWasIssuedFor) {
    const auto& c = credentials();
    for (const auto& file : {c.certificateDer, c.certificatePem}) {
        const Certificate certificate = Certificate::fromFile(file);
        for (const auto& key : {c.keyDer, c.keyPem, c.keyClearDer, c.keyRsaPem})
            EXPECT_TRUE(certificate.matches(crypto::PrivateKey::fromFile(key, c.password))) << key;
        EXPECT_FALSE(certificate.matches(crypto::PrivateKey::fromFile(c.otherKeyDer, c.password)));
    }
}

TEST(CertificateTest, VerifiesOnlyTheRightSignature) {
    const auto& c = credentials();
    const Certificate certificate = Certificate::fromFile(c.certificateDer);
    const auto key = crypto::PrivateKey::fromFile(c.keyDer, c.password);
    const auto data = crypto_test::bytesOf("||3.2|A|1|");
    const auto signature = key.sign(data);

    EXPECT_TRUE(certificate.verify(data, signature));
    EXPECT_TRUE(certificate.verifyBase64(data, crypto_test::toBase64(signature)));
    EXPECT_TRUE(certificate.verify(data, key.sign(data, Digest::Sha256), Digest::Sha256));

    auto otherData = data;
    otherData.back() = '2';
    auto damaged = signature;
    damaged[10] ^= 1;
    EXPECT_FALSE(certificate.verify(otherData, signature));
    EXPECT_FALSE(certificate.verify(data, damaged));
    EXPECT_FALSE(certificate.verify(data, signature, Digest::Sha256));
    EXPECT_FALSE(certificate.verify(data, {}));
    EXPECT_FALSE(certificate.verifyBase64(data, "not base64!"));
    // A failed check leaves nothing behind that would spoil the next one.
    EXPECT_TRUE(certificate.verify(data, signature));
}

}  // namespace
