#include <gtest/gtest.h>

#include "core/text_helpers.h"
#include "platform/automation/error.h"

using core::getTagValue;
using core::wrapText;

TEST(GetTagValue, ReadsAttributeValuesWithoutBlanks) {
    const std::string xml = R"(<cfdi:Comprobante version="3.2" sello="AB CD" certificado="XYZ" folio="12"/>)";
    EXPECT_EQ(getTagValue(xml, "sello", "\"", "", ""), "ABCD");
    EXPECT_EQ(getTagValue(xml, "certificado", "\"", "\"", ""), "XYZ");
    EXPECT_EQ(getTagValue(xml, "noCertificado", "\"", "", ""), "");
}

TEST(GetTagValue, MarkerMovesTheSearchPastIt) {
    const std::string xml = R"(<a folio="1"/><tfd:Timbre folio="2"/>)";
    EXPECT_EQ(getTagValue(xml, "folio", "\"", "", ""), "1");
    EXPECT_EQ(getTagValue(xml, "folio", "\"", "", "tfd:Timbre"), "2");
    EXPECT_EQ(getTagValue(xml, "folio", "\"", "", "absent"), "1");
    // Search starts after the marker's first character: a marker that is the name itself
    // finds the next occurrence.
    EXPECT_EQ(getTagValue(xml, "folio", "\"", "", "folio"), "2");
}

TEST(GetTagValue, LabelEndingInTheOpenDelimiter) {
    const std::string html = "<td><b>FOLIO FISCAL: </b>6F1A2B3C-0000-4D5E</td>";
    EXPECT_EQ(getTagValue(html, "FOLIO FISCAL: </b>", ">", "<", ""), "6F1A2B3C-0000-4D5E");
}

TEST(GetTagValue, EdgesOfTheScan) {
    // An empty value does not end the scan: the next delimited run is gathered.
    EXPECT_EQ(getTagValue(R"(x="" y="2")", "x", "\"", "", ""), "y=");
    // A close delimiter met before anything was taken is taken.
    EXPECT_EQ(getTagValue("k:[]v]", "k", "[", "]", ""), "]v");
    // The end of the text ends the scan with what was gathered.
    EXPECT_EQ(getTagValue(R"(a="open)", "a", "\"", "", ""), "open");
    EXPECT_EQ(getTagValue("a=none", "a", "\"", "", ""), "");
    EXPECT_EQ(getTagValue("a=\"1\"", "", "\"", "", ""), "");
}

TEST(WrapText, LinesOfWidthCharacters) {
    const std::string text(200, 'x');
    EXPECT_EQ(wrapText(text, 90), std::string(90, 'x') + "\r\n" + std::string(90, 'x') + "\r\n" + std::string(20, 'x'));
    EXPECT_EQ(wrapText(std::string(90, 'x'), 90), std::string(90, 'x') + "\r\n");
    EXPECT_EQ(wrapText(std::string(180, 'x'), 90), std::string(90, 'x') + "\r\n" + std::string(90, 'x'));
    EXPECT_EQ(wrapText("", 90), "\r\n");
    EXPECT_EQ(wrapText("a\xc3\xb1" "b", 2), "a\xc3\xb1\r\nb");  // characters, not bytes
    EXPECT_THROW(wrapText("abc", 0), automation::AutomationError);
}
