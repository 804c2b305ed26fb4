// The stamp read back from the XML and the HTML page MySuite renders.

#include <gtest/gtest.h>

#include "cfdi/pac/mysuite/answer.h"
#include "cfdi/pac/mysuite/stamp_readers.h"
#include "core/text_helpers.h"
#include "platform/automation/error.h"
#include "tests/cfdi/pac/mysuite/mysuite_fixture.h"
#include "tests/cfdi/pac/mysuite/stamped_files.h"

namespace mysuitetest {
namespace {

using namespace cfdi::pac::mysuite;

using StampReadersTest = MySuiteTest;

TEST_F(StampReadersTest, XmlFillsEveryStampFieldWhateverTheAttributeOrder) {
    for (bool reversed : {false, true}) {
        auto d = newDocument(reversed ? "R" : "N");
        d->RespuestaCFDIFolioFiscal = "viejo";
        mySuiteLeerTimbreXML(stampedXml(reversed), *d);
        EXPECT_EQ(d->RespuestaCFDIFolioFiscal, Uuid);
        EXPECT_EQ(d->RespuestaCFDIFechaCertificacion, "2014-03-04 15:06:10");
        EXPECT_EQ(d->RespuestaCFDINumSerieCertificadoSAT, "20001000000100003992");
        EXPECT_EQ(d->RespuestaCFDISelloDigitalSAT, "c2VsbG9TQVQ=");
        EXPECT_EQ(d->RespuestaCFDISelloDigitalEmisor, "c2VsbG9DRkQ=");
        EXPECT_EQ(d->RespuestaCFDINumSerieCertificadoEmisor, "30001000000100000800");
        EXPECT_EQ(d->RespuestaCFDIFechaExpedicion, "2014-03-04 15:05:09");
        EXPECT_EQ(d->RespuestaCFDICadenaOriginal, "||1.0|" + std::string(Uuid) + "||");
    }
}

TEST_F(StampReadersTest, XmlWithoutItsPartsRaisesKeepingWhatWasRead) {
    auto d = newDocument();
    EXPECT_THROW(mySuiteLeerTimbreXML("no es xml", *d), automation::AutomationError);
    std::string noAddenda = stampedXml(false);
    noAddenda.replace(noAddenda.find("<cfdi:Addenda>"), noAddenda.find("</cfdi:Addenda>") + 15 - noAddenda.find("<cfdi:Addenda>"), "");
    EXPECT_THROW(mySuiteLeerTimbreXML(noAddenda, *d), automation::AutomationError);
    EXPECT_EQ(d->RespuestaCFDIFolioFiscal, Uuid);
    EXPECT_EQ(d->RespuestaCFDICadenaOriginal, "");
}

// The documents an answer carries inside it come from the network as the answer does: one with
// a document type declaration is not read, and nothing of it is taken.
TEST_F(StampReadersTest, DocumentsInsideAnAnswerWithADocumentTypeAreNotRead) {
    const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    std::string stamped = stampedXml(false);
    stamped.insert(declaration.size(), "<!DOCTYPE cfdi:Comprobante [<!ENTITY u \"x\">]>");
    auto d = newDocument();
    try {
        mySuiteLeerTimbreXML(stamped, *d);
        ADD_FAILURE() << "read";
    } catch (const automation::AutomationError& e) {
        EXPECT_NE(e.description().find("declaración de tipo de documento"), std::string::npos) << e.description();
    }
    EXPECT_EQ(d->RespuestaCFDIFolioFiscal, "");
    EXPECT_THROW(parseFoundDocuments("<!DOCTYPE DocsFoundBy []><DocsFoundBy><doc/></DocsFoundBy>", true),
                 automation::AutomationError);
    EXPECT_NO_THROW(parseFoundDocuments("<DocsFoundBy><doc/></DocsFoundBy>", true));
}

TEST_F(StampReadersTest, HtmlFillsOnlyEmptyFieldsAndAlwaysTakesTheImage) {
    auto d = newDocument();
    d->RespuestaCFDINumSerieCertificadoSAT = "del XML";
    d->RespuestaCFDITimbreImage = "antes";
    mySuiteLeerTimbreHTML(stampedPage(), *d);
    EXPECT_EQ(d->RespuestaCFDIFolioFiscal, Uuid);
    EXPECT_EQ(d->RespuestaCFDIFechaCertificacion, "2014-03-0415:06:10");  // blanks are gone from the page
    EXPECT_EQ(d->RespuestaCFDINumSerieCertificadoSAT, "del XML");
    EXPECT_EQ(d->RespuestaCFDINumSerieCertificadoEmisor, "30001000000100000800");
    // The seals and the original string come without the ">" closing "<pre>", in lines of 90.
    EXPECT_EQ(d->RespuestaCFDISelloDigitalSAT, core::wrapText(LongSeal, 90));
    EXPECT_EQ(d->RespuestaCFDISelloDigitalEmisor, "c2VsbG9DRkQ=\r\n");
    EXPECT_EQ(d->RespuestaCFDICadenaOriginal, "||1.0|" + std::string(Uuid) + "||\r\n");
    // The branch line's time stamp replaces the stamp date as the issue date.
    EXPECT_EQ(d->RespuestaCFDIFechaExpedicion, "2014-03-04 15:05:09");
    EXPECT_EQ(d->RespuestaCFDITimbreImage, "data:image/gif;base64,R0lGODlhAQABAAAAACw=");
}

TEST_F(StampReadersTest, HtmlAlternativeCaptionsAndMisreadLetters) {
    // The newer page: long captions with "Ó" and "Ú" as UTF-8 read one byte per character, values
    // right after "<pre>", no branch line, no image.
    const std::string page =
        "<b>FECHA Y HORA DE CERTIFICACIÃ“N:</b> 2014-03-04T15:06:10</td>"
        "<b>NÃšMERO DE SERIE DEL CERTIFICADO DEL SAT:</b>20001000000100003992</td>"
        "<b>SELLO DIGITAL DEL SAT:</b><pre>c2VsbG9TQVQ=</pre>"
        "<b>SELLO DIGITAL DEL CFDI:</b><pre>c2VsbG9DRkQ=</pre>";
    auto d = newDocument();
    mySuiteLeerTimbreHTML(page, *d);
    EXPECT_EQ(d->RespuestaCFDIFolioFiscal, "");
    EXPECT_EQ(d->RespuestaCFDIFechaCertificacion, "2014-03-04T15:06:10");
    EXPECT_EQ(d->RespuestaCFDINumSerieCertificadoSAT, "20001000000100003992");
    // Cut after "<pre>", the value keeps its first character.
    EXPECT_EQ(d->RespuestaCFDISelloDigitalSAT, "c2VsbG9TQVQ=\r\n");
    EXPECT_EQ(d->RespuestaCFDISelloDigitalEmisor, "c2VsbG9DRkQ=\r\n");
    EXPECT_EQ(d->RespuestaCFDIFechaExpedicion, "");  // no stamp-date caption of the first two, no branch line
    EXPECT_EQ(d->RespuestaCFDITimbreImage, "data:image/gif;base64,");
}

}  // namespace
}  // namespace mysuitetest

namespace mysuitetest {
namespace {

// A page padded to a megabyte with what the clean-up removes or rewrites reads as the plain one.
TEST_F(StampReadersTest, HtmlPagePaddedToAMegabyteReadsTheSame) {
    std::string padding;
    while (padding.size() < (1u << 20)) padding += "  <br> Ã“ Âº Ãš ";
    std::string page = stampedPage();
    page.insert(page.find("<tr>"), padding);
    page += padding;
    auto plain = newDocument("P"), padded = newDocument("Q");
    mySuiteLeerTimbreHTML(stampedPage(), *plain);
    mySuiteLeerTimbreHTML(page, *padded);
    EXPECT_EQ(padded->RespuestaCFDIFolioFiscal, plain->RespuestaCFDIFolioFiscal);
    EXPECT_EQ(padded->RespuestaCFDISelloDigitalSAT, plain->RespuestaCFDISelloDigitalSAT);
    EXPECT_EQ(padded->RespuestaCFDICadenaOriginal, plain->RespuestaCFDICadenaOriginal);
    EXPECT_EQ(padded->RespuestaCFDITimbreImage, plain->RespuestaCFDITimbreImage);
}

}  // namespace
}  // namespace mysuitetest
