#include <gtest/gtest.h>

#include "platform/xml/document.h"
#include "tests/platform/xml/support.h"

namespace {

using namespace xml;
using automation::Bytes;
using automation::Variant;
using xml_test::errorOf;

Bytes bytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

TEST(XmlTypedValue, Base64RoundTripThroughTheElementText) {
    Bytes all;
    for (int i = 0; i < 256; ++i) all.push_back(static_cast<std::uint8_t>(i));

    Document doc;
    Node b64 = doc.appendChild(doc.createElement("b64"));
    b64.setDataType("bin.base64");
    EXPECT_EQ(b64.dataType(), "bin.base64");
    b64.setTypedValue(Variant(bytesOf("Hola")));
    EXPECT_EQ(b64.text(), "SG9sYQ==");
    EXPECT_EQ(doc.xml(), "<b64 xmlns:dt=\"urn:schemas-microsoft-com:datatypes\" dt:dt=\"bin.base64\">SG9sYQ==</b64>\r\n");

    b64.setTypedValue(Variant(all));
    Variant back = b64.typedValue();
    ASSERT_EQ(back.type(), automation::VarType::Bytes);
    EXPECT_EQ(*back.get<Bytes>(), all);

    // The mark travels with the text: a reloaded document knows the type.
    Document reloaded = Document::parse(doc.xml());
    EXPECT_EQ(*reloaded.documentElement().typedValue().get<Bytes>(), all);
}

TEST(XmlTypedValue, Base64TextIsDecodedIgnoringWhiteSpaceOrRefused) {
    Document doc;
    Node b64 = doc.appendChild(doc.createElement("b64"));
    b64.setDataType("bin.base64");
    const std::pair<const char*, const char*> good[] = {
        {"", ""}, {"SG9sYQ==", "Hola"}, {"SG9s\r\nYQ==", "Hola"}, {" SGk= ", "Hi"}, {"SGk", "Hi"}, {"SGVsbG8h", "Hello!"},
    };
    for (const auto& [text, expected] : good) {
        b64.setText(text);
        EXPECT_EQ(*b64.typedValue().get<Bytes>(), bytesOf(expected)) << text;
    }
    for (const char* bad : {"SG9sYQ=!", "S", "SG9sY", "QQ==QQ==", "SGk=A", "SG\xC3\xB1s"}) {
        b64.setText(bad);
        std::string error = errorOf([&] { b64.typedValue(); });
        EXPECT_NE(error.find("as bin.base64 datatype"), std::string::npos) << bad << ": " << error;
    }
}

TEST(XmlTypedValue, AnswersCarryingLargeFilesParse) {
    // A file of 7 MB in Base64 is one text node of 9.3 MB, within the parser's own cap on a
    // text node (10,000,000 bytes), which stays on.
    std::string payload(9'300'000, 'A');
    Document doc = Document::parse("<ResponseData><ResponseData3>" + payload + "</ResponseData3></ResponseData>");
    Node data = doc.node().selectSingleNode("/ResponseData/ResponseData3");
    ASSERT_FALSE(data.isNull());
    data.setDataType("bin.base64");
    EXPECT_EQ(data.typedValue().get<Bytes>()->size(), payload.size() / 4 * 3);
}

TEST(XmlTypedValue, HexUntypedAndUnsupportedTypes) {
    Document doc = Document::parse("<r><h/><plain>text</plain></r>");
    Node h = doc.documentElement().firstChild();
    h.setDataType("BIN.HEX");
    h.setTypedValue(Variant(Bytes{0x00, 0xAB, 0x10}));
    EXPECT_EQ(h.text(), "00ab10");
    EXPECT_EQ(*h.typedValue().get<Bytes>(), (Bytes{0x00, 0xAB, 0x10}));
    h.setText("0");
    EXPECT_FALSE(errorOf([&] { h.typedValue(); }).empty());

    Node plain = doc.documentElement().lastChild();
    EXPECT_EQ(plain.typedValue(), Variant("text"));
    plain.setTypedValue(Variant(12));
    EXPECT_EQ(plain.text(), "12");

    EXPECT_FALSE(errorOf([&] { plain.setDataType("dateTime.tz"); }).empty());
    h.setDataType("bin.base64");
    EXPECT_FALSE(errorOf([&] { h.setTypedValue(Variant("not bytes")); }).empty());
    h.setDataType("string");
    EXPECT_EQ(h.dataType(), "");
    EXPECT_FALSE(h.hasAttribute("dt:dt"));
}

}  // namespace
