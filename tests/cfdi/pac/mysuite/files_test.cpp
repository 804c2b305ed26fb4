// A document's files fetched from MySuite and saved, with the stamp read back from them.

#include <gtest/gtest.h>

#include "cfdi/pac/mysuite/client.h"
#include "core/base64.h"
#include "platform/fs/file_io.h"
#include "platform/runtime/codepage.h"
#include "tests/cfdi/pac/mysuite/mysuite_fixture.h"
#include "tests/cfdi/pac/mysuite/stamped_files.h"

namespace mysuitetest {
namespace {

using namespace cfdi::pac::mysuite;

class FilesTest : public MySuiteTest {
protected:
    std::shared_ptr<cfdi::model::Document> stampedDocument(const std::string& uuid) {
        auto d = sampleDocument();
        d->PAC = 1;
        d->Folio = "1500";
        d->RespuestaCFDIFolioFiscal = uuid;
        return d;
    }
    static std::string bytesText(const automation::Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }
};

TEST_F(FilesTest, FetchAsksForOneKindByUuidOrBatchAndSerial) {
    answerByTransaction(production, {{"GET_DOCUMENT", {filesAnswer()}}});
    auto byUuid = stampedDocument("U-1");
    EXPECT_EQ(bytesText(mySuiteObtenerArchivo("PDF", *byUuid)), PdfBytes);
    EXPECT_EQ(fs::readFile(documentFile(*byUuid, "PDF")), PdfBytes);
    std::filesystem::remove(documentFile(*byUuid, "PDF"));
    auto bySerial = stampedDocument("");
    EXPECT_EQ(bytesText(mySuiteObtenerArchivo("PDF", *bySerial)), PdfBytes);
    const auto sent = production.received();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(std::vector<std::string>({sent[0].data1, sent[0].data2, sent[0].data3}),
              (std::vector<std::string>{"U-1", "", "PDF"}));
    EXPECT_EQ(std::vector<std::string>({sent[1].data1, sent[1].data2, sent[1].data3}),
              (std::vector<std::string>{"A", "1500", "PDF"}));
}

TEST_F(FilesTest, AFileThatIsThereIsNotAskedFor) {
    auto d = stampedDocument("U-1");
    fs::writeFile(documentFile(*d, "XML"), stampedXml(false));
    EXPECT_TRUE(mySuiteObtenerArchivo("XML", *d).empty());
    EXPECT_TRUE(production.received().empty());
    // Saving without data then still reads the stamp from the file that is there.
    EXPECT_TRUE(mySuiteGuardarArchivo("XML", "", *d).empty());
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(d->RespuestaCFDIFechaCertificacion, "2014-03-04 15:06:10");
    EXPECT_TRUE(production.received().empty());
}

TEST_F(FilesTest, UnknownDocumentIsFetchedAgainAfterALookup) {
    hostDocumentDated(45, "2014-03-04", 2);
    answerByTransaction(
        production,
        {{"GET_DOCUMENT", {answerText({{{"Result", "false"}, {"Code", "5024"}, {"Description", "?"}, {"Hint", ""}, {"Data", ""}}}),
                           filesAnswer()}},
         {"LOOKUP_ISSUED_BATCH_AND_SERIAL",
          {answerText({{{"Result", "true"}}, "1", foundList({{"A", "1500", "U-BUENO", "2014-03-04T15:05:09"}})})}}});
    auto d = stampedDocument("");
    EXPECT_EQ(bytesText(mySuiteObtenerArchivo("HTML", *d)), stampedPage());
    const auto sent = production.received();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[2].data1, "U-BUENO");
    EXPECT_EQ(sent[2].data3, "HTML");
}

TEST_F(FilesTest, FailedOrEmptyAnswersWriteNothing) {
    struct Case {
        std::string answer;
        std::string text;
        std::string title;
    };
    const Case cases[] = {
        {answerText({{{"Result", "true"}}, base64("x"), "", base64("p")}),
         "La respuesta del servidor no incluye el archivo HTML", "CFDI"},
        {answerText({{{"Result", "false"}, {"Code", "1"}, {"Description", "d"}, {"Hint", "h"}, {"Data", "x"}}}),
         "d\r\nh\r\nx", "Sellaro"},
    };
    for (const auto& c : cases) {
        ui->clearRecords();
        answerByTransaction(production, {{"GET_DOCUMENT", {c.answer}}});
        auto d = stampedDocument("U-1");
        EXPECT_TRUE(mySuiteObtenerArchivo("HTML", *d).empty());
        EXPECT_FALSE(std::filesystem::exists(documentFile(*d, "HTML")));
        ASSERT_EQ(messages().size(), 1u);
        EXPECT_EQ(messages()[0].text, c.text);
        EXPECT_EQ(messages()[0].title, c.title);
        documents->clear();
    }
}

TEST_F(FilesTest, SaveReplacesTheWholeFileAndRunsOnlyItsOwnReader) {
    auto d = stampedDocument("");
    fs::writeFile(documentFile(*d, "PDF"), std::string(200, 'z'));
    // A PDF is never read for a stamp, even when it would hold one.
    EXPECT_EQ(bytesText(mySuiteGuardarArchivo("PDF", base64(stampedXml(false)), *d)), stampedXml(false));
    EXPECT_EQ(fs::readFile(documentFile(*d, "PDF")), stampedXml(false));
    EXPECT_EQ(d->RespuestaCFDIFolioFiscal, "");
    // An HTML is read with the page reader alone: the XML-only original string stays empty.
    mySuiteGuardarArchivo("HTML", base64(stampedXml(false)), *d);
    EXPECT_EQ(d->RespuestaCFDICadenaOriginal, "");
    EXPECT_TRUE(messages().empty());
}

TEST_F(FilesTest, SavedFilesAreReadInTheirOwnEncoding) {
    // A page as MySuite writes it: "Nº" with the ordinal sign, accented captions.
    const std::string page =
        "<html><head><meta charset=\"utf-8\"></head><body><table>\r\n"
        "<tr><td><b>FECHA DE CERTIFICACIÓN:</b> 2014-03-04T15:06:10</td></tr>\r\n"
        "<tr><td><b>Nº CERT. SAT:</b> 20001000000100003992</td></tr>\r\n"
        "<tr><td><b>Nº CERT. EMISOR:</b> 30001000000100000800</td></tr>\r\n</table></body></html>";
    // And the stamped XML with a receiver whose name is not ASCII.
    std::string xml = stampedXml(false);
    xml.replace(xml.find("<cfdi:Emisor"), 0, "<!-- Peñasco Cortés -->");
    struct Case {
        const char* encoding;
        std::string pageBytes, xmlBytes;
    };
    const Case cases[] = {
        {"UTF-8", page, xml},
        {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF" + page, "\xEF\xBB\xBF" + xml},
        {"Windows-1252", runtime::utf8ToCp1252(page), runtime::utf8ToCp1252(xml)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.encoding);
        auto d = stampedDocument("");
        EXPECT_EQ(bytesText(mySuiteGuardarArchivo("HTML", base64(c.pageBytes), *d)), c.pageBytes);
        EXPECT_EQ(d->RespuestaCFDINumSerieCertificadoSAT, "20001000000100003992");
        EXPECT_EQ(d->RespuestaCFDINumSerieCertificadoEmisor, "30001000000100000800");
        EXPECT_EQ(d->RespuestaCFDIFechaCertificacion, "2014-03-04T15:06:10");

        auto fromXml = stampedDocument("");
        mySuiteGuardarArchivo("XML", base64(c.xmlBytes), *fromXml);
        EXPECT_EQ(fromXml->RespuestaCFDIFolioFiscal, Uuid);
        EXPECT_TRUE(messages().empty()) << ::testing::PrintToString(messageTexts());
        documents->clear();
    }
}

TEST_F(FilesTest, SaveFailuresAreShownWithTheKind) {
    auto d = stampedDocument("");
    EXPECT_TRUE(mySuiteGuardarArchivo("XML", "no base64!", *d).empty());
    // A written file that does not parse: its bytes come back, the reader's error is shown.
    EXPECT_EQ(bytesText(mySuiteGuardarArchivo("XML", base64("<roto"), *d)), "<roto");
    EXPECT_EQ(titles(), (std::vector<std::string>{"Bajando archivo XML", "Bajando archivo XML"}));
    EXPECT_TRUE(mySuiteGuardarArchivo("../x", base64("a"), *d).empty());
}

}  // namespace
}  // namespace mysuitetest
