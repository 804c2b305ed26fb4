#include "platform/crypto/private_key.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/crypto/errors.h"
#include "tests/platform/crypto/test_credentials.h"

namespace {

using crypto::Digest;
using crypto::PrivateKey;
using crypto_test::credentials;

const crypto_test::Bytes data = crypto_test::bytesOf("||3.2|2014-03-04T15:05:09|ingreso|1160.00||");

automation::AutomationError loadError(const std::filesystem::path& file, const std::string& password) {
    try {
        PrivateKey::fromFile(file, password);
    } catch (const automation::AutomationError& e) {
        return e;
    }
    ADD_FAILURE() << "no error for " << file;
    return automation::AutomationError(0, "");
}

TEST(PrivateKeyTest, EveryFormOpensAndSignsWithTheSameKey) {
    const auto& c = credentials();
    const std::pair<const char*, std::filesystem::path> forms[] = {
        {"PKCS#8 DER, PBES2", c.keyDer},          {"PKCS#8 DER, older scheme", c.keyDerLegacy},
        {"PKCS#8 PEM, encrypted", c.keyPem},      {"PKCS#8 DER in clear", c.keyClearDer},
        {"RSA PEM in clear", c.keyRsaPem},
    };
    const auto expectedSha1 = crypto_test::referenceSignature(data, EVP_sha1());
    const auto expectedSha256 = crypto_test::referenceSignature(data, EVP_sha256());
    for (const auto& [name, file] : forms) {
        SCOPED_TRACE(name);
        const PrivateKey key = PrivateKey::fromFile(file, c.password);
        EXPECT_EQ(key.bits(), 2048);
        // RSA with PKCS#1 v1.5 padding is deterministic: the same bytes as OpenSSL's own.
        EXPECT_EQ(key.sign(data), expectedSha1);
        EXPECT_EQ(key.sign(data, Digest::Sha256), expectedSha256);
    }
}

TEST(PrivateKeyTest, KeyInClearIgnoresThePassword) {
    EXPECT_NO_THROW(PrivateKey::fromFile(credentials().keyClearDer, "anything"));
    EXPECT_NO_THROW(PrivateKey::fromBytes(crypto_test::readAll(credentials().keyRsaPem), ""));
}

TEST(PrivateKeyTest, WrongPasswordIsReportedWithoutAnyPassword) {
    const auto& c = credentials();
    const std::string wrong = "Cl@ve secreta 13";
    for (const auto& file : {c.keyDer, c.keyDerLegacy, c.keyPem}) {
        for (const std::string& password : {wrong, std::string()}) {
            SCOPED_TRACE(file.string() + " / password length " + std::to_string(password.size()));
            const auto e = loadError(file, password);
            EXPECT_EQ(e.number(), crypto::errors::WrongPassword);
            EXPECT_NE(e.description().find("la contraseña es incorrecta"), std::string::npos) << e.description();
            EXPECT_EQ(e.description().find(c.password), std::string::npos);
            if (!password.empty()) {
                EXPECT_EQ(e.description().find(password), std::string::npos);
            }
        }
    }
}

TEST(PrivateKeyTest, FilesThatHoldNoUsableKey) {
    const auto& c = credentials();
    const auto empty = c.folder / "empty.key";
    std::ofstream(empty).close();
    const auto text = c.folder / "text.key";
    std::ofstream(text) << "not a key at all";

    struct Case {
        std::filesystem::path file;
        int number;
        std::string words;
    };
    const Case cases[] = {
        {c.folder / "missing.key", crypto::errors::FileNotFound, "No se encontró el archivo de la llave privada"},
        {"", crypto::errors::FileNotFound, "No se encontró el archivo"},
        {empty, crypto::errors::KeyUnreadable, "no contiene una llave privada"},
        {text, crypto::errors::KeyUnreadable, "no contiene una llave privada"},
        {c.certificateDer, crypto::errors::KeyUnreadable, "no contiene una llave privada"},
        {c.ecKeyPem, crypto::errors::KeyUnreadable, "no es RSA"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.file.string());
        const auto e = loadError(k.file, c.password);
        EXPECT_EQ(e.number(), k.number);
        EXPECT_NE(e.description().find(k.words), std::string::npos) << e.description();
        EXPECT_EQ(e.description().find(c.password), std::string::npos);
    }
}

}  // namespace
