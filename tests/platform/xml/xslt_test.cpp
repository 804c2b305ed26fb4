#include "platform/xml/xslt.h"

#include <gtest/gtest.h>

#include "tests/platform/xml/support.h"

namespace {

using namespace xml;
using xml_test::errorOf;
using xml_test::fixture;

TEST(XmlXslt, OriginalStringFromAStylesheetWithIncludes) {
    Document source = Document::parseFile(fixture("comprobante.xml"));
    // One include is relative to the stylesheet's folder, the other is a web address that is
    // answered by the file of that name shipped beside the stylesheet.
    Stylesheet stylesheet = Stylesheet::fromFile(fixture("cadena.xslt"));
    const std::string expected = "||3.2|2013-05-17T10:20:30|Niño & Cía, S.A.|IVA|16.00|IEPS|3.50||";
    EXPECT_EQ(stylesheet.transform(source), expected);
    EXPECT_EQ(stylesheet.transform(source), expected);  // compiled once, used again

    // The original's form: both loaded as documents, the stylesheet's includes still found
    // through the file it was loaded from.
    Document stylesheetDoc = Document::parseFile(fixture("cadena.xslt"));
    EXPECT_EQ(transformNode(source, stylesheetDoc), expected);

    // A source given as text, with a different layout of blanks, gives the same string.
    Document fromText = Document::parse(
        "<cfdi:Comprobante xmlns:cfdi=\"http://www.sat.gob.mx/cfd/3\" version=\"3.2\" fecha=\"2013-05-17T10:20:30\">"
        "<cfdi:Emisor nombre=\"Niño &amp; Cía, S.A.\"/><cfdi:Impuestos><cfdi:Traslados>"
        "<cfdi:Traslado impuesto=\"IVA\" importe=\"16.00\"/><cfdi:Traslado impuesto=\"IEPS\" importe=\"3.50\"/>"
        "</cfdi:Traslados></cfdi:Impuestos></cfdi:Comprobante>");
    EXPECT_EQ(stylesheet.transform(fromText), expected);
}

TEST(XmlXslt, IncludesOfAStylesheetGivenAsTextResolveAgainstItsBase) {
    std::string text = xml_test::readBytes(fixture("cadena.xslt"));
    Stylesheet stylesheet = Stylesheet::fromText(text, fixture("cadena.xslt").string());
    EXPECT_EQ(stylesheet.transform(Document::parseFile(fixture("comprobante.xml"))),
              "||3.2|2013-05-17T10:20:30|Niño & Cía, S.A.|IVA|16.00|IEPS|3.50||");
}

TEST(XmlXslt, ARemoteIncludeThatIsNotShippedIsAnErrorNotADownload) {
    std::string error = errorOf([] { Stylesheet::fromFile(fixture("missing_remote.xslt")); });
    EXPECT_NE(error.find("not_shipped.xslt"), std::string::npos) << error;
}

TEST(XmlXslt, StylesheetAndTransformErrorsCarryTheLibraryMessages) {
    std::string compile = errorOf([] {
        Stylesheet::fromText(
            "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
            "<xsl:template match=\"doc[\"/></xsl:stylesheet>");
    });
    EXPECT_NE(compile.find("doc["), std::string::npos) << compile;
    EXPECT_FALSE(errorOf([] { Stylesheet::fromText("<not-a-stylesheet/>"); }).empty());
    EXPECT_FALSE(errorOf([] { Stylesheet::fromDocument(Document()); }).empty());

    Stylesheet stops = Stylesheet::fromText(
        "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
        "<xsl:template match=\"/\"><xsl:message terminate=\"yes\">Falta el emisor</xsl:message></xsl:template>"
        "</xsl:stylesheet>");
    std::string run = errorOf([&] { stops.transform(Document::parse("<r/>")); });
    EXPECT_NE(run.find("Falta el emisor"), std::string::npos) << run;
}

TEST(XmlXslt, SourceStaysUntouchedAndTreeResultsAreDocuments) {
    Document source = Document::parse("<r>\n  <a> x </a>\n</r>", [] {
        LoadOptions keep;
        keep.preserveWhiteSpace = true;
        return keep;
    }());
    Node a = source.documentElement().childNodes()[1];
    Stylesheet copyOut = Stylesheet::fromText(
        "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
        "<xsl:strip-space elements=\"*\"/><xsl:output method=\"xml\" omit-xml-declaration=\"yes\"/>"
        "<xsl:template match=\"/r\"><out n=\"{count(node())}\"><xsl:value-of select=\"normalize-space(a)\"/></out></xsl:template>"
        "</xsl:stylesheet>");
    Document result = copyOut.transformToDocument(source);
    EXPECT_EQ(result.documentElement().xml(), "<out n=\"1\">x</out>");
    EXPECT_EQ(copyOut.transform(source), "<out n=\"1\">x</out>\n");
    // Stripping worked on a copy: the caller's nodes are all still there.
    EXPECT_EQ(source.documentElement().childNodes().size(), 3u);
    EXPECT_EQ(a.text(), " x ");
}

}  // namespace
