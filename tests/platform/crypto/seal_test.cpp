#include "platform/crypto/seal.h"

#include <gtest/gtest.h>

#include "platform/crypto/certificate.h"
#include "platform/crypto/digital_seal_signer.h"
#include "platform/crypto/errors.h"
#include "tests/platform/crypto/test_credentials.h"
#include "tests/platform/fs/scoped_env.h"

namespace {

using automation::Variant;
using crypto::Digest;
using crypto_test::credentials;

// An original string with a character outside ASCII, as the vouchers carry.
const crypto_test::Bytes original = crypto_test::bytesOf("||3.2|2014-03-04T15:05:09|ingreso|Compa\xc3\xb1\xc3\xad" "a|1160.00||");

TEST(SealTest, SealIsRsaSha1OverTheDecodedBytesInBase64) {
    const auto& c = credentials();
    const std::string seal = crypto::seal(crypto_test::toBase64(original), c.keyDer, c.password);
    EXPECT_EQ(seal, crypto_test::toBase64(crypto_test::referenceSignature(original, EVP_sha1())));
    EXPECT_EQ(seal.find_first_of("\r\n"), std::string::npos);
    EXPECT_TRUE(crypto::Certificate::fromFile(c.certificateDer).verifyBase64(original, seal));

    EXPECT_EQ(crypto::seal(crypto_test::toBase64(original), c.keyDer, c.password, Digest::Sha256),
              crypto_test::toBase64(crypto_test::referenceSignature(original, EVP_sha256())));
}

TEST(SealTest, Base64SplitOverLinesSignsTheSameBytes) {
    const auto& c = credentials();
    const std::string oneLine = crypto_test::toBase64(original);
    std::string split;
    for (std::size_t i = 0; i < oneLine.size(); i += 16) split += oneLine.substr(i, 16) + "\r\n";
    EXPECT_EQ(crypto::seal(split, c.keyDer, c.password), crypto::seal(oneLine, c.keyDer, c.password));
}

TEST(SealTest, DataThatIsNotBase64) {
    const auto& c = credentials();
    for (const std::string text : {"||3.2|A||", "QUJD=", "QU*D", "QQ==QUJD"}) {
        SCOPED_TRACE(text);
        try {
            crypto::seal(text, c.keyDer, c.password);
            ADD_FAILURE() << "no error";
        } catch (const automation::AutomationError& e) {
            EXPECT_EQ(e.number(), crypto::errors::InvalidBase64);
        }
    }
}

class DigitalSealSignerTest : public ::testing::Test {
protected:
    automation::ObjectRef signer = crypto::createDigitalSealSigner();

    Variant callMember2(std::vector<Variant>& args) {
        return signer->invoke(crypto::DigitalSealSignerSignId, automation::CallKind::Method, args);
    }
};

TEST_F(DigitalSealSignerTest, Member2SealsLateBoundAndLeavesTheArgumentsAlone) {
    const auto& c = credentials();
    const std::string data = crypto_test::toBase64(original);
    std::vector<Variant> args{Variant(data), Variant(c.keyDer.string()), Variant(c.password)};
    const Variant result = callMember2(args);
    EXPECT_EQ(result, Variant(crypto::seal(data, c.keyDer, c.password)));
    EXPECT_EQ(args, (std::vector<Variant>{Variant(data), Variant(c.keyDer.string()), Variant(c.password)}));
    EXPECT_EQ(crypto::DigitalSealSignerClassId, "{04DF292E-58E3-492B-9D63-494D7FD4EFFF}");
}

TEST_F(DigitalSealSignerTest, KeyPathWrittenTheWindowsWay) {
    const auto& c = credentials();
    ScopedEnv drive("ADDIN_DRIVE_C", c.folder.string());
    const std::string windowsPath = "C:\\" + c.keyDer.filename().string();
    std::vector<Variant> args{Variant(crypto_test::toBase64(original)), Variant(windowsPath), Variant(c.password)};
    EXPECT_EQ(callMember2(args), Variant(crypto::seal(crypto_test::toBase64(original), c.keyDer, c.password)));
}

TEST_F(DigitalSealSignerTest, FailuresReachTheCallerWithoutThePassword) {
    const auto& c = credentials();
    const std::string wrong = "otra clave";
    struct Case {
        std::string key;
        std::string password;
        int number;
    };
    for (const auto& k : {Case{c.keyDer.string(), wrong, crypto::errors::WrongPassword},
                          Case{"", c.password, crypto::errors::FileNotFound},
                          Case{c.certificateDer.string(), c.password, crypto::errors::KeyUnreadable}}) {
        SCOPED_TRACE(k.key);
        std::vector<Variant> args{Variant(crypto_test::toBase64(original)), Variant(k.key), Variant(k.password)};
        try {
            callMember2(args);
            ADD_FAILURE() << "no error";
        } catch (const automation::AutomationError& e) {
            EXPECT_EQ(e.number(), k.number);
            EXPECT_FALSE(e.description().empty());
            EXPECT_EQ(e.description().find(c.password), std::string::npos) << e.description();
            EXPECT_EQ(e.description().find(wrong), std::string::npos) << e.description();
        }
    }
}

}  // namespace
