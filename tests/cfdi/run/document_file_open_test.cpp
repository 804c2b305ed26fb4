// Opening a document's file, bringing it back when missing, and the PDF made from the HTML by
// the document service (a stand-in on 127.0.0.1).

#include <gtest/gtest.h>

#include "cfdi/document_files.h"
#include "cfdi/model/document.h"
#include "cfdi/html_to_pdf.h"
#include "cfdi/run/document_file_open.h"
#include "cfdi/run/document_mail.h"
#include "cfdi/run/pac_clients.h"
#include "cfdi/thread_state.h"
#include "core/base64.h"
#include "platform/automation/error.h"
#include "platform/config/config.h"
#include "tests/cfdi/cfdi_fixture.h"
#include "tests/cfdi/run/fake_pac_client.h"
#include "tests/cfdi/run/service_standin.h"

namespace {

using cfditest::Layout;
using Steps = std::vector<std::string>;

constexpr const char* Uuid = "0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0";

// A stamped CFDI as far as its file is checked: the root and the stamp complement with its UUID.
std::string stampedCfdi(const std::string& uuid, const std::string& mark = "") {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><cfdi:Comprobante xmlns:cfdi=\"http://www.sat.gob.mx/cfd/3\" "
           "version=\"3.2\" folio=\"" + mark + "\"><cfdi:Complemento><tfd:TimbreFiscalDigital "
           "xmlns:tfd=\"http://www.sat.gob.mx/TimbreFiscalDigital\" version=\"1.0\" UUID=\"" + uuid +
           "\"/></cfdi:Complemento></cfdi:Comprobante>";
}

class FileOpenTest : public cfditest::SellaroTest {
protected:
    void SetUp() override {
        SellaroTest::SetUp();
        useLayout(Layout::ZVK9);
        seed("INSERT INTO tvInvoices (InvoiceID, InvoiceNumber, SeriesInvoiceNumber) VALUES (45, '7', 'F')");
        cfdi::hostContext().documentTypeId = 5;
        cfdi::hostContext().rfc = "AAA010101AA1";
        config::set("Sellaro", cfdi::ToolsServiceAddressKey, service.address());
        doc.DocumentID = 45;
        doc.DocumentTypeID = 5;
        doc.CFDStatusID = 3;
        doc.RespuestaCFDIFolioFiscal = Uuid;
        sf->stampWith = [this](cfdi::model::Document&) {
            steps.push_back("SFTimbrar");
            writeFile(path("XML"), "<cfdi/>");
            return std::int16_t{1};
        };
        stampOnly->stampWith = [this](cfdi::model::Document&) {
            steps.push_back("MySuiteSoloTimbrar");
            return std::int16_t{0};
        };
        fetchFromMySuite([this](const std::string& extension, cfdi::model::Document&) {
            steps.push_back("MySuiteObtenerArchivo " + extension);
        });
        cfdi::run::setPacClient(1, fullService);
        cfdi::run::setPacClient(2, sf);
        cfdi::run::setPacClient(3, stampOnly);
        cfdi::run::pacAccountLoader() = [](std::int16_t&) { return true; };
    }
    void TearDown() override {
        cfdi::run::resetPacClients();
        SellaroTest::TearDown();
    }
    // MySuite's file service, which serves what either of its services stamped.
    void fetchFromMySuite(std::function<void(const std::string&, cfdi::model::Document&)> fetch) {
        fullService->fetchWith = fetch;
        stampOnly->fetchWith = fetch;
    }
    std::string path(const char* extension) {
        return cfdi::getCFDDocumentsFolder() + cfdi::buildCFDFileName(doc.DocumentID, extension);
    }
    runtest::ServiceStandin service;
    std::shared_ptr<runtest::FakePacClient> fullService = std::make_shared<runtest::FakePacClient>();
    std::shared_ptr<runtest::FakePacClient> sf = std::make_shared<runtest::FakePacClient>();
    std::shared_ptr<runtest::FakePacClient> stampOnly = std::make_shared<runtest::FakePacClient>();
    cfdi::model::Document doc;
    Steps steps;
};

TEST_F(FileOpenTest, ExistingFileOpensAtOnce) {
    writeFile(path("PDF"), "%PDF");
    cfdi::run::openDocumentFile("PDF", doc);
    EXPECT_EQ(shell->opened(), (std::vector<std::string>{path("PDF")}));
    EXPECT_TRUE(steps.empty());
    EXPECT_TRUE(service.calls().empty());
}

TEST_F(FileOpenTest, MissingPdfIsMadeFromTheHtml) {
    doc.PAC = 2;
    writeFile(path("HTML"), "<html>caf\xe9</html>");  // the system's code page
    service.pdfAnswer(core::encodeTextBase64("%PDF-1.4"));
    cfdi::run::openDocumentFile("PDF", doc);
    EXPECT_TRUE(shown().empty());
    EXPECT_EQ(readFile(path("PDF")), "%PDF-1.4");
    EXPECT_EQ(shell->opened(), (std::vector<std::string>{path("PDF")}));
    ASSERT_EQ(service.callsTo("/DocumentService.svc").size(), 1u);
    EXPECT_NE(service.calls()[0].body.find(core::encodeTextBase64("<html>café</html>")), std::string::npos);
}

// A stamped document's XML comes back from where its stamp lives, never from a second stamp.
TEST_F(FileOpenTest, MissingXmlComesBackFromTheStampNeverFromANewOne) {
    struct Case {
        const char* name;
        std::int16_t pac;
        std::string inMemory;  // Base64 of the stamped XML the document holds
        std::string storedSql;
        Steps steps;
        std::string file;  // "" when nothing can bring it back
    };
    const Case cases[] = {
        {"stamp in memory", 2, core::encodeTextBase64(stampedCfdi(Uuid, "m")), "", {}, stampedCfdi(Uuid, "m")},
        {"host copy beside the stamp", 3, "",
         "INSERT INTO tvInvoicesCFD (InvoiceID, CFDFileXML) VALUES (45, '" + stampedCfdi(Uuid, "h") + "')", {},
         stampedCfdi(Uuid, "h")},
        {"stamp-only: MySuite's file service", 3, "", "", {"MySuiteObtenerArchivo XML"}, ""},
        {"Solución Factible without a copy", 2, "", "", {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        steps.clear();
        ui->clearRecords();
        std::filesystem::remove(path("XML"));
        seed("DELETE FROM tvInvoicesCFD");
        if (!c.storedSql.empty()) seed(c.storedSql);
        doc.PAC = c.pac;
        doc.RespuestaArchivoXML = c.inMemory;
        cfdi::run::openDocumentFile("XML", doc);
        EXPECT_EQ(steps, c.steps);
        if (!c.file.empty()) {
            EXPECT_EQ(readFile(path("XML")), c.file);
            EXPECT_EQ(shell->opened().back(), path("XML"));
            EXPECT_TRUE(shown().empty());
        } else {
            ASSERT_EQ(shown().size(), 1u);
            EXPECT_EQ(shown()[0].title, "Abrir Documento");
            EXPECT_EQ(shown()[0].text, "No se pudo abrir el archivo '" + path("XML") +
                                           "'. El documento ya está timbrado (UUID " + doc.RespuestaCFDIFolioFiscal +
                                           ") y no se vuelve a timbrar para recuperar su XML.");
        }
    }
}

// A stamped document's XML file is handed out only as its stamped CFDI: an empty, cut or foreign
// file is written again from the stamp first, and is never opened when nothing can.
TEST_F(FileOpenTest, AnXmlThatIsNotTheStampedCfdiIsWrittenAgainFromTheStamp) {
    const std::string stamped = stampedCfdi(Uuid, "stamp");
    struct Case {
        const char* name;
        std::string file;
        bool rewritten;
    };
    const Case cases[] = {
        {"empty", "", true},
        {"cut short", stamped.substr(0, stamped.size() / 2), true},
        {"not XML", "%PDF-1.4", true},
        {"no CFDI", "<html/>", true},
        {"the CFDI of another stamp", stampedCfdi("11111111-2222-4333-8444-555555555555"), true},
        {"the stamped CFDI, UUID in small letters", stampedCfdi("0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0"), false},
    };
    doc.PAC = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui->clearRecords();
        writeFile(path("XML"), c.file);
        doc.RespuestaArchivoXML = core::encodeTextBase64(stamped);
        cfdi::run::openDocumentFile("XML", doc);
        EXPECT_TRUE(shown().empty());
        EXPECT_EQ(readFile(path("XML")), c.rewritten ? stamped : c.file);
        EXPECT_EQ(shell->opened().back(), path("XML"));
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(cfdi::getCFDDocumentsFolder()), {}), 1)
            << "the file set aside goes once its replacement is in place";
    }
    EXPECT_TRUE(steps.empty()) << "the stamp was at hand";

    // Neither the document nor the host holds the stamped CFDI, and MySuite's file service brings
    // nothing: the empty file is not handed out, and the user is told why.
    const std::size_t openedBefore = shell->opened().size();
    ui->clearRecords();
    doc.RespuestaArchivoXML.clear();
    seed("INSERT INTO tvInvoicesCFD (InvoiceID, CFDFileXML) VALUES (45, '" +
         stampedCfdi("11111111-2222-4333-8444-555555555555") + "')");
    writeFile(path("XML"), "");
    cfdi::run::openDocumentFile("XML", doc);
    EXPECT_EQ(steps, (Steps{"MySuiteObtenerArchivo XML"}));
    EXPECT_EQ(shell->opened().size(), openedBefore);
    EXPECT_TRUE(std::filesystem::is_regular_file(path("XML"))) << "kept: nothing replaced it";
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(cfdi::getCFDDocumentsFolder()), {}), 1);
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_EQ(shown()[0].text, "No se pudo abrir el archivo '" + path("XML") +
                                   "': no contiene el CFDI timbrado del documento. El documento ya está timbrado (UUID " +
                                   Uuid + ") y no se vuelve a timbrar para recuperar su XML.");
}

// The same rule for the XML a mail carries: written again from the stamp, or left out.
TEST_F(FileOpenTest, AStampedXmlIsMailedOnlyAsTheStampedCfdi) {
    seed("INSERT INTO tvClients (ClientID, Name, Email) VALUES (3, 'Ana', 'ana@example.test');"
         "UPDATE tvInvoices SET ClientID=3 WHERE InvoiceID=45");
    setParameter("CFDSendMail", "1");
    cfdi::threadState().afterRun.attachXml = true;
    doc.PAC = 2;
    const std::string stamped = stampedCfdi(Uuid);
    writeFile(path("XML"), "");
    doc.RespuestaArchivoXML = core::encodeTextBase64(stamped);
    EXPECT_TRUE(cfdi::run::sendByMail(doc, false));
    ASSERT_EQ(mailer->sent().size(), 1u);
    EXPECT_EQ(mailer->sent()[0].attachments, std::vector<std::string>{path("XML")});
    EXPECT_EQ(readFile(path("XML")), stamped);

    writeFile(path("XML"), stamped.substr(0, 40));
    doc.RespuestaArchivoXML.clear();
    EXPECT_FALSE(cfdi::run::sendByMail(doc, false));
    EXPECT_EQ(mailer->sent().size(), 1u);
    EXPECT_EQ(readFile(path("XML")), stamped.substr(0, 40)) << "kept: nothing replaced it";
    EXPECT_EQ(messageTexts(), std::vector<std::string>{"El archivo '" + path("XML") +
                                                       "' no se adjunta: no contiene el CFDI timbrado del documento."});
}

// The files a stamped document lacks are completed, none opened: the XML from the host's copy
// (before any PAC), and MySuite's printed forms from MySuite; the printed forms of the other PACs
// come from the print template, whose absence is told once (no PDF is asked for without the
// HTML it is made from).
TEST_F(FileOpenTest, CompletingAStampedDocumentsFilesWritesWhatIsMissingAndOpensNothing) {
    struct Case {
        const char* name;
        std::int16_t pac;
        Steps steps;
    };
    const Case cases[] = {
        {"MySuite's full service", 1, {"MySuiteObtenerArchivo HTML", "MySuiteObtenerArchivo PDF"}},
        {"Solución Factible", 2, {}},
        {"MySuite's stamp-only service", 3, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        steps.clear();
        ui->clearRecords();
        std::filesystem::remove(path("XML"));
        seed("DELETE FROM tvInvoicesCFD;"
             "INSERT INTO tvInvoicesCFD (InvoiceID, CFDFileXML) VALUES (45, '" + stampedCfdi(Uuid, "h") + "')");
        doc.PAC = c.pac;
        cfdi::run::completeDocumentFiles(doc);
        EXPECT_EQ(readFile(path("XML")), stampedCfdi(Uuid, "h"));
        EXPECT_EQ(steps, c.steps);
        if (c.pac == 1) {
            EXPECT_TRUE(shown().empty()) << ::testing::PrintToString(messageTexts());
        } else {
            ASSERT_EQ(shown().size(), 1u) << ::testing::PrintToString(messageTexts());
            EXPECT_NE(shown()[0].text.find("CFDFactura no encontrado"), std::string::npos);
        }
        EXPECT_TRUE(shell->opened().empty());
        EXPECT_TRUE(service.calls().empty()) << "no PDF without its HTML";
    }
}

TEST_F(FileOpenTest, NothingCanRecreateTheXmlOfADocumentWithoutPac) {
    cfdi::run::openDocumentFile("XML", doc);
    EXPECT_TRUE(steps.empty());
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_EQ(shown()[0].title, "Abrir Documento");
    EXPECT_TRUE(shell->opened().empty());
}

TEST_F(FileOpenTest, MySuiteDocumentsDownloadTheirFileButTheCustomHtmlRuleComesFirst) {
    doc.PAC = 1;
    cfdi::run::openDocumentFile("PDF", doc);
    EXPECT_EQ(steps, (Steps{"MySuiteObtenerArchivo PDF"}));

    setParameter("CFDHTMLCustomFormat", "1");
    doc.CFDStatusID = 0;  // the print step refuses it with its own message
    ui->clearRecords();
    cfdi::run::openDocumentFile("HTML", doc);
    EXPECT_EQ(steps, (Steps{"MySuiteObtenerArchivo PDF"}));
    ASSERT_EQ(shown().size(), 2u);
    EXPECT_EQ(shown()[1].title, "Abrir Documento");
}

TEST_F(FileOpenTest, WhatKeptTheFileFromComingBackIsToldInTheOneMessage) {
    doc.PAC = 1;
    fetchFromMySuite([](const std::string&, cfdi::model::Document&) {
        throw automation::AutomationError(automation::errors::ObjectError, "El servicio de archivos no responde");
    });
    cfdi::run::openDocumentFile("PDF", doc);
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_EQ(shown()[0].title, "Abrir Documento");
    EXPECT_EQ(shown()[0].text, "No se pudo abrir el archivo '" + path("PDF") + "': El servicio de archivos no responde");
    EXPECT_TRUE(shell->opened().empty());
}

// MySuite's file service is asked with the account of the PAC that stamped the document; the
// account and RFC of the call are back afterwards, so the next document's file is named and
// fetched as the call's own.
TEST_F(FileOpenTest, AFileFetchedFromMySuiteLeavesTheCallsAccountInPlace) {
    cfdi::ServiceAccount& account = cfdi::serviceAccount();
    account.pac = 2;
    account.requestor = "";
    account.pacUser = "sf-user";
    std::vector<std::int16_t> accounts;
    cfdi::run::pacAccountLoader() = [&](std::int16_t& pac) {
        accounts.push_back(pac);
        // As the account service's answer does: the stamp-only account of the document's PAC.
        cfdi::serviceAccount().requestor = "stamp-only-requestor";
        cfdi::serviceAccount().pacUser = "MX.SOL010101AA1.user";
        cfdi::serviceAccount().rfc = "SOL010101AA1";
        return true;
    };
    for (std::int16_t pac : {1, 3}) {
        SCOPED_TRACE(pac);
        doc.PAC = pac;
        cfdi::run::openDocumentFile("XML", doc);
        EXPECT_EQ(cfdi::serviceAccount().pac, 2);
        EXPECT_EQ(cfdi::serviceAccount().requestor, "");
        EXPECT_EQ(cfdi::serviceAccount().pacUser, "sf-user");
        EXPECT_EQ(cfdi::accountRfc(), "AAA010101AA1");
    }
    EXPECT_EQ(steps, (Steps{"MySuiteObtenerArchivo XML", "MySuiteObtenerArchivo XML"}));
    EXPECT_EQ(accounts, (std::vector<std::int16_t>{1, 3}));
}

TEST_F(FileOpenTest, ConversionReplacesThePdfOrSaysWhyNot) {
    // The page in the system's code page, with characters that code page keeps at 0x80 to 0x9F
    // (the euro sign, typographic quotes) and beyond ("é").
    const std::string page = "<html>\x80 \x93" "cita\x94 caf\xE9</html>";
    writeFile(path("HTML"), page);
    writeFile(path("PDF"), "an older and much longer PDF");
    service.pdfAnswer(core::encodeTextBase64("%PDF"));
    cfdi::convertHtmlToPdf(path("HTML"), path("PDF"));
    EXPECT_EQ(readFile(path("PDF")), "%PDF");
    EXPECT_TRUE(shown().empty());
    const auto sent = service.callsTo("/DocumentService.svc");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_NE(sent[0].body.find(core::encodeBytesBase64(automation::Bytes(page.begin(), page.end()))), std::string::npos)
        << "the page's bytes, every one kept";

    struct Case {
        const char* why;
        std::string html;
        std::string answer;
        const char* reason;
    };
    const Case cases[] = {
        {"the page is missing", path("HTML") + ".missing", core::encodeTextBase64("%PDF"), "No se encontró el archivo"},
        {"the answer is not Base64", path("HTML"), "not base64 at all!", ""},
        {"the answer is empty", path("HTML"), "", "no devolvió ningún PDF"},
        {"the answer is not a PDF", path("HTML"), core::encodeTextBase64("<html>Error 500</html>"), "no es un PDF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        std::filesystem::remove(path("PDF"));
        const std::size_t before = shown().size();
        service.pdfAnswer(c.answer);
        cfdi::convertHtmlToPdf(c.html, path("PDF"));
        ASSERT_EQ(shown().size(), before + 1);
        EXPECT_EQ(shown().back().title, "Error al generar PDF");
        EXPECT_NE(shown().back().text.find(c.reason), std::string::npos) << shown().back().text;
        EXPECT_FALSE(std::filesystem::exists(path("PDF")));
    }
}

}  // namespace
