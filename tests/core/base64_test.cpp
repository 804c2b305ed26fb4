#include <gtest/gtest.h>

#include "core/base64.h"
#include "platform/automation/error.h"

using namespace core;

namespace {

std::string errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const automation::AutomationError& e) {
        EXPECT_EQ(e.number(), automation::errors::ObjectError);
        return e.description();
    }
    return "no error";
}

const std::string lengthError = "Length of Base64 encoded input string is not a multiple of 4.";
const std::string illegalError = "Illegal character in Base64 encoded data.";

}  // namespace

TEST(Base64, EncodesTextsOneBytePerCharacter) {
    const std::pair<std::string, std::string> cases[] = {
        {"abc", "YWJj"}, {"ab", "YWI="}, {"a", "YQ=="}, {"", ""},
        {"\xc3\xa9", "6Q=="},        // é is the single byte 0xE9
        {"\xe2\x82\xac", "Pw=="},    // the euro sign is outside Latin-1: encoded as "?"
    };
    for (const auto& [text, encoded] : cases) {
        EXPECT_EQ(encodeTextBase64(text), encoded) << text;
        EXPECT_EQ(decodeTextBase64(encoded), text == "\xe2\x82\xac" ? "?" : text) << encoded;
    }
}

TEST(Base64, NoLineBreaksWhateverTheLength) {
    EXPECT_EQ(encodeBytesBase64(Bytes(57, 0xFF)), std::string(76, '/'));
    const std::string fiftyEight = encodeBytesBase64(Bytes(58, 0));
    EXPECT_EQ(fiftyEight.size(), 80u);
    EXPECT_EQ(fiftyEight.substr(76), "AA==");
    EXPECT_EQ(encodeBlockBase64(Bytes{'a', 'b', 'c', 'd'}, 3), "YWJj");
}

TEST(Base64, RoundTripsEveryByte) {
    Bytes all;
    for (int i = 0; i < 256; ++i) all.push_back(static_cast<std::uint8_t>(i));
    for (std::size_t n : {0u, 1u, 2u, 3u, 255u, 256u}) {
        const Bytes part(all.begin(), all.begin() + n);
        EXPECT_EQ(decodeBlockBase64(encodeBytesBase64(part)), part) << n;
        EXPECT_EQ(decodeBase64ToBytes(encodeBytesBase64(part)), part) << n;
    }
}

TEST(Base64, StrictDecoderRefusesWhatIsNotBase64) {
    EXPECT_EQ(errorOf([] { decodeTextBase64("YWJ"); }), lengthError);
    EXPECT_EQ(errorOf([] { decodeTextBase64("YW J"); }), illegalError);
    EXPECT_EQ(errorOf([] { decodeTextBase64("YW=j"); }), illegalError);   // padding inside the data
    EXPECT_EQ(errorOf([] { decodeTextBase64("YWJ\xc3\xa9"); }), illegalError);  // a code above 127
    EXPECT_EQ(errorOf([] { decodeTextBase64("Y==="); }), illegalError);
    const std::string line = encodeBytesBase64(Bytes(57, 7));
    EXPECT_EQ(errorOf([&] { decodeTextBase64(line + "\r\n"); }), lengthError);
    // Padding alone leaves no data.
    EXPECT_EQ(decodeBlockBase64("===="), Bytes{});
}

TEST(Base64, LenientDecoderIgnoresWhiteSpaceOnly) {
    const Bytes data(57, 7);
    const std::string line = encodeBytesBase64(data);
    EXPECT_EQ(decodeBase64ToBytes(line + "\r\n"), data);
    EXPECT_EQ(decodeBase64ToBytes("YW Jj\n"), (Bytes{'a', 'b', 'c'}));
    EXPECT_EQ(decodeBase64ToBytes(""), Bytes{});
    for (const char* bad : {"YWJ", "YW*j", "Y===", "===="})
        EXPECT_THROW(decodeBase64ToBytes(bad), automation::AutomationError) << bad;
}
