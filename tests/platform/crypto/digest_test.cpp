#include "platform/crypto/digest.h"

#include <gtest/gtest.h>

#include "tests/platform/crypto/test_credentials.h"

namespace {

using crypto::Digest;

struct Vector {
    Digest algorithm;
    std::string input;
    std::string hex;
};

TEST(DigestTest, KnownVectorsForTextAndBytes) {
    const Vector vectors[] = {
        {Digest::Sha1, "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {Digest::Sha1, "", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {Digest::Sha256, "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {Digest::Md5, "abc", "900150983cd24fb0d6963f7d28e17f72"},
        {Digest::Md5, "", "d41d8cd98f00b204e9800998ecf8427e"},
        // UTF-8 bytes as they are: "ñ" is two bytes.
        {Digest::Md5, "\xc3\xb1", "94e9342ecbb1458b6043ecd3bfcbc192"},
    };
    for (const auto& v : vectors) {
        SCOPED_TRACE(v.input);
        EXPECT_EQ(crypto::toHex(crypto::digest(v.algorithm, v.input)), v.hex);
        EXPECT_EQ(crypto::digest(v.algorithm, crypto_test::bytesOf(v.input)), crypto::digest(v.algorithm, v.input));
    }
    EXPECT_EQ(crypto::sha1("abc"), crypto::digest(Digest::Sha1, "abc"));
    EXPECT_EQ(crypto::sha256("abc").size(), 32u);
    EXPECT_EQ(crypto::md5("abc").size(), 16u);
}

}  // namespace
