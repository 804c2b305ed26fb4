// The waiting window: its polls on the manual clock, the pull while the document is handed
// over, the printout once it is done, the failure box, and the retry question.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "cfd/status_sync.h"
#include "core/thread_state.h"
#include "platform/db/connection.h"
#include "tests/cfd/files/files_fixture.h"

using automation::Variant;
namespace stdfs = std::filesystem;

namespace filestest {
namespace {

struct Poll {
    long long at;  // milliseconds on the manual clock
    std::string label;
    bool operator==(const Poll&) const = default;
};

class WaitingWindowTest : public FilesTest {
protected:
    void SetUp() override {
        FilesTest::SetUp();
        installTemplate("Factura.htm", "Factura.htm");
        // The window repaints after every change of its message; the message loop also runs
        // before each tick, when the window still says what it said after the last poll.
        ui->onYield([this] {
            auto window = ui::findOpenForm("frmeInvoiceRequest");
            if (!window || !window->isLoaded()) return;
            const std::string caption = window->label("lblMsg").caption();
            if (caption.starts_with("Solicitud de respuesta") && (polls.empty() || polls.back().label != caption))
                polls.push_back({ui->clock().now().count(), caption});
        });
    }
    void openCFD(std::int32_t invoiceId) { call("OpenCFD", {Variant(Invoice), Variant(invoiceId)}); }

    static std::string label(int n) { return "Solicitud de respuesta " + std::to_string(n) + " de 10..."; }
    std::vector<Poll> polls;
};

TEST_F(WaitingWindowTest, TenPollsAQuestionOneIntervalLaterAndYesStartsANewRound) {
    ui->queue("Yes");
    ui->queue("No");
    openCFD(1201);
    std::vector<Poll> expected;
    for (int round = 0; round < 2; ++round)
        for (int n = 1; n <= 10; ++n) expected.push_back({5000LL * (n + round * 11), label(n)});
    EXPECT_EQ(polls, expected);
    const std::string question = "No se pudo generar la factura electrónica... Desea reintentar?";
    EXPECT_EQ(messageTexts(), (std::vector<std::string>{question, question}));
    EXPECT_EQ(messageTitles(), (std::vector<std::string>(2, "Error al generar la factura electrónica")));
    EXPECT_EQ(ui->messages()[0].icon, ui::Icon::Question);
    EXPECT_EQ(ui->busyPointerHistory(), (std::vector<bool>{true, false}));
    EXPECT_FALSE(ui::findOpenForm("frmeInvoiceRequest"));
}

TEST_F(WaitingWindowTest, AnotherWindowOnTheThreadStartsAtPollOne) {
    openCFD(1201);
    openCFD(1201);
    ASSERT_EQ(polls.size(), 20u);
    EXPECT_EQ(polls[10].label, label(1));
    EXPECT_EQ(ui->formsShown().size(), 2u);
}

TEST_F(WaitingWindowTest, APullThatBringsTheDocumentDoneEndsInItsPrintout) {
    openCFD(1202);
    EXPECT_EQ(polls, (std::vector<Poll>{{5000, label(1)}, {10000, label(2)}}));
    EXPECT_TRUE(ui->messages().empty()) << messageTexts().front();
    const std::string output = cfdFolder() + "AAA010101AAA_Factura_A122.htm";
    EXPECT_EQ(printed(), std::vector<std::string>{output});
    EXPECT_NE(readFile(output).find("<h1>Factura A122</h1>"), std::string::npos);
    EXPECT_FALSE(ui::findOpenForm("frmeInvoiceRequest"));
}

// Issued on the server while its HTML is not there yet: the invoice is printed all the same, as
// the print road prints it, with the seal and certificate of its XML, and no question asks
// whether to wait for it. That printout is not kept as the document's file: once the HTML is in
// and a pull-back has brought it, the next opening prints the document again and keeps that
// printout. So does a printout without the seal that an earlier version kept.
TEST_F(WaitingWindowTest, AnIssuedDocumentWhoseHtmlIsNotInYetIsPrintedWithItsSealAndPrintedAgainOnceItIs) {
    serverSql("UPDATE docDocumentCFD SET CFDFileHTML=NULL WHERE DocumentID=1202");
    openCFD(1202);
    EXPECT_EQ(polls, (std::vector<Poll>{{5000, label(1)}, {10000, label(2)}}));
    ASSERT_EQ(ui->messages().size(), 1u);
    EXPECT_EQ(ui->messages()[0].title, "SetCFDStatus");
    EXPECT_NE(ui->messages()[0].text.find("El documento 1202 ya fue emitido en el servidor de CFD"), std::string::npos)
        << ui->messages()[0].text;
    EXPECT_NE(ui->messages()[0].text.find("todavía no tiene el archivo HTML"), std::string::npos);
    const std::string passing = componentFolder() + "Factura.htm_5-1202.htm";
    EXPECT_EQ(printed(), std::vector<std::string>{passing});
    EXPECT_NE(readFile(passing).find("<p>Sello: c2VsbG8gMTIy<BR></p>"), std::string::npos) << readFile(passing);
    EXPECT_NE(readFile(passing).find("<p>Certificado: 00001000000100000800</p>"), std::string::npos);
    const std::string kept = cfdFolder() + "AAA010101AAA_Factura_A122.htm";
    EXPECT_FALSE(stdfs::exists(kept));
    EXPECT_FALSE(ui::findOpenForm("frmeInvoiceRequest"));

    // What an earlier version kept: the printout without the seal, as the document's file.
    writeFile(kept, "<p>Sello: </p>");
    serverSql("UPDATE docDocumentCFD SET CFDFileHTML=CAST('<b>FOLIO FISCAL: </b>0A1B2C3D<' AS BLOB) WHERE "
              "DocumentID=1202");
    cfd::refreshCFDStatusFromServer(core::hostConnection());
    EXPECT_EQ(hostValue("SELECT CFDIFolioFiscal FROM tvInvoicesCFD WHERE InvoiceID=1202"), Variant("0A1B2C3D"));
    EXPECT_FALSE(stdfs::exists(kept));

    ui->clearRecords();
    openCFD(1202);
    EXPECT_TRUE(ui->messages().empty()) << messageTexts().front();
    EXPECT_EQ(printed(), (std::vector<std::string>{passing, kept}));
    EXPECT_NE(readFile(kept).find("<p>Sello: c2VsbG8gMTIy<BR></p>"), std::string::npos) << readFile(kept);

    // From now on the kept printout is opened, and nothing is printed.
    openCFD(1202);
    EXPECT_EQ(opened(), std::vector<std::string>{kept});
    EXPECT_EQ(printed().size(), 2u);
}

TEST_F(WaitingWindowTest, TheStoredErrorOfAFailedDocumentEndsTheWaiting) {
    openCFD(1203);
    EXPECT_EQ(polls.size(), 1u);
    EXPECT_EQ(messageTexts(),
              std::vector<std::string>{"Hubo un error al generar la factura electrónica:\r\nEl RFC del receptor no es válido"});
    EXPECT_EQ(messageTitles(), std::vector<std::string>{"Error al generar la factura electrónica"});
    EXPECT_EQ(ui->messages()[0].icon, ui::Icon::Information);
    EXPECT_TRUE(printed().empty());
    EXPECT_FALSE(ui::findOpenForm("frmeInvoiceRequest"));
}

TEST_F(WaitingWindowTest, ThePrintoutGoesIntoTheSubfolderWhateverTheDocumentsPath) {
    setParameter("CFDDocumentsPath", scratch("documentos"));
    openCFD(1200);
    EXPECT_EQ(printed(), std::vector<std::string>{cfdFolder() + "AAA010101AAA_Factura_A120.htm"});
}

TEST_F(WaitingWindowTest, WithoutTemplateTheServersPdfIsWrittenAndOpened) {
    seed("DELETE FROM engProformatTemplates");
    const std::string documents = scratch("documentos");
    setParameter("CFDDocumentsPath", documents);
    openCFD(1200);
    EXPECT_EQ(readFile(documents + "AAA010101AAA_Factura_A120.PDF"), "%PDF-1.4 factura A120");
    EXPECT_EQ(opened(), std::vector<std::string>{documents + "AAA010101AAA_Factura_A120.PDF"});
    EXPECT_TRUE(printed().empty());
}

TEST_F(WaitingWindowTest, WithoutTemplateAndWithoutServerFileNothingIsWritten) {
    seed("DELETE FROM engProformatTemplates");
    const char* cases[] = {"UPDATE docDocumentCFD SET CFDFolio=0 WHERE DocumentID=1200",
                           "DELETE FROM docDocumentCFD WHERE DocumentID=1200"};
    for (const char* sql : cases) {
        ui->clearRecords();
        serverSql(sql);
        openCFD(1200);
        EXPECT_EQ(messageTexts(), std::vector<std::string>{"No hay información para generar el archivo"}) << sql;
        EXPECT_EQ(messageTitles(), std::vector<std::string>{"Generación de PDF"}) << sql;
    }
    EXPECT_FALSE(stdfs::exists(cfdFolder() + "AAA010101AAA_Factura_A120.PDF"));
    EXPECT_TRUE(opened().empty());
}

TEST_F(WaitingWindowTest, WithoutARegisteredCompanyNothingIsReadFromTheServer) {
    // The server's rows of company 0 would be any unregistered company's: they carry 1200 and 1202.
    serverSql("UPDATE docDocumentCFD SET BusinessEntityID=0");
    seed("DELETE FROM engParameters WHERE Key='BusinessEntityID'");
    seed("DELETE FROM engProformatTemplates");
    const struct {
        std::int32_t invoice;
        const char* title;
    } cases[] = {{1200, "Generación de PDF"},                        // done: the server's PDF would be read
                 {1202, "Error al generar la factura electrónica"}};  // handed over: the status would be pulled
    for (const auto& c : cases) {
        SCOPED_TRACE(c.invoice);
        ui->clearRecords();
        polls.clear();
        openCFD(c.invoice);
        EXPECT_EQ(messageTexts(),
                  std::vector<std::string>{"No esta dado de alto como cliente en el servidor de facturas electrónicas"});
        EXPECT_EQ(messageTitles(), std::vector<std::string>{c.title});
        EXPECT_EQ(polls.size(), 1u);
        EXPECT_FALSE(ui::findOpenForm("frmeInvoiceRequest"));
    }
    EXPECT_EQ(hostValue("SELECT CFDStatusID FROM tvInvoices WHERE InvoiceID=1202").toLong(), 2);
    EXPECT_FALSE(stdfs::exists(cfdFolder() + "AAA010101AAA_Factura_A120.PDF"));
    EXPECT_TRUE(opened().empty());
}

TEST_F(WaitingWindowTest, TemplateNamesOutsideTheComponentsFolderAreRefused) {
    // Each would be found if it were used: the template lies where the name points.
    writeFile(scratch("outside") + "Factura.htm", "<html><body>[Folio]</body></html>");
    const char* names[] = {"..\\outside\\Factura.htm", "../outside/Factura.htm", "C:\\Plantillas\\Factura.htm",
                           "\\\\servidor\\plantillas\\Factura.htm", "CFD\\Factura.htm", "/etc/Factura.htm", "..", "."};
    for (const char* name : names) {
        ui->clearRecords();
        seed(std::string("UPDATE engProformatTemplates SET FileName='") + name + "'");
        openCFD(1200);
        EXPECT_EQ(messageTexts(),
                  std::vector<std::string>{std::string("El nombre de archivo de la plantilla '") + name +
                                           "' no es válido: debe ser un archivo de la carpeta del componente, sin "
                                           "carpetas ni \"..\""})
            << name;
        EXPECT_EQ(messageTitles(), std::vector<std::string>{"Generación de CFD"});
    }
    EXPECT_TRUE(printed().empty());
    EXPECT_FALSE(stdfs::exists(cfdFolder() + "AAA010101AAA_Factura_A120.htm"));
}

TEST_F(WaitingWindowTest, AReportThatCannotBeBuiltIsToldOnceAndStartsNoPrintProgram) {
    // A group on a column the print query does not have.
    writeFile(componentFolder() + "Factura.htm", "<GROUPH G NoSuchColumn>[Folio]</GROUPH G>");
    openCFD(1200);
    ASSERT_EQ(messageTexts().size(), 1u);
    EXPECT_EQ(messageTexts()[0].rfind("No se pudo imprimir el documento: ", 0), 0u) << messageTexts()[0];
    EXPECT_EQ(messageTitles(), std::vector<std::string>{"Generación de CFD"});
    EXPECT_TRUE(printed().empty());

    // A template row without a file name is told as well.
    ui->clearRecords();
    seed("UPDATE engProformatTemplates SET FileName=''");
    openCFD(1200);
    EXPECT_EQ(messageTexts(), std::vector<std::string>{"La plantilla de impresión no tiene nombre de archivo"});
    EXPECT_TRUE(printed().empty());
}

TEST_F(WaitingWindowTest, CancellingTheTemplateChoicePrintsNothingAndSaysNothing) {
    seed("INSERT INTO engProformatTemplates (TemplateID, TemplateName, FileName, DocumentFormat, DocumentType) "
         "VALUES (1261, 'Factura con logotipo', 'FacturaLogo.htm', 1, 3)");
    ui->onForm("frmCFDDocumentType", [](ui::Form& form) { form.press("cmdCancel"); });
    openCFD(1200);
    EXPECT_TRUE(ui->messages().empty());
    EXPECT_TRUE(printed().empty());
    // The pointer was made the default for the choice, then once more when the window returned.
    EXPECT_EQ(ui->busyPointerHistory(), (std::vector<bool>{true, false, false}));
}

// The server that cannot be opened says so once, naming it; the waiting ends there.
TEST_F(WaitingWindowTest, AFailureWhileWaitingIsShownAndEndsTheWaiting) {
    seed("DELETE FROM engProformatTemplates");
    serverUnreachable();
    openCFD(1200);  // done, without template: the server's PDF is needed
    ASSERT_EQ(messageTitles(), (std::vector<std::string>{"Conexión al servidor de CFD"}));
    EXPECT_EQ(polls.size(), 1u);
    EXPECT_FALSE(ui::findOpenForm("frmeInvoiceRequest"));
}

// Issued, its stamp files still owed, and the CFD server cannot be opened: the printout needs
// only the host's data. The server is told of once; the files stay owed for a later pull-back,
// so the printout, which lacks them, is not kept as the document's file.
TEST_F(WaitingWindowTest, AnIssuedDocumentOwingItsFilesPrintsWhileTheServerCannotBeOpened) {
    seed("UPDATE tvInvoices SET CFDSello=NULL WHERE InvoiceID=1200; DELETE FROM tvInvoicesCFD WHERE InvoiceID=1200");
    serverUnreachable();
    openCFD(1200);
    EXPECT_EQ(printed(), std::vector<std::string>{componentFolder() + "Factura.htm_5-1200.htm"});
    EXPECT_FALSE(stdfs::exists(cfdFolder() + "AAA010101AAA_Factura_A120.htm"));
    EXPECT_EQ(messageTitles(), std::vector<std::string>{"Conexión al servidor de CFD"});
    EXPECT_FALSE(ui::findOpenForm("frmeInvoiceRequest"));
}

// Another desk holds the host database's write lock throughout: a done document prints, the
// window writing nothing first (nor making a table of its own on its first use).
TEST_F(WaitingWindowTest, ADoneDocumentPrintsWhileAnotherDeskHoldsTheHostDatabase) {
    const auto desk = db::Connection::openFile(hostDb->path());
    db::Transaction hold(*desk);
    openCFD(1200);
    EXPECT_EQ(printed(), std::vector<std::string>{cfdFolder() + "AAA010101AAA_Factura_A120.htm"});
    EXPECT_TRUE(ui->messages().empty()) << messageTexts().front();
}

// Another desk holds the host database past the wait while the first answer is pulled back: that
// pull records nothing, the next one records the document done, and it prints. Nothing then
// says that it was not processed.
TEST_F(WaitingWindowTest, AHoldOnTheHostWhileWaitingEndsInThePrintoutAndNoWordAgainstIt) {
    const auto desk = db::Connection::openFile(hostDb->path());
    auto hold = std::make_unique<db::Transaction>(*desk);
    int pollsSeen = 0;
    ui->onYield([&] {
        auto window = ui::findOpenForm("frmeInvoiceRequest");
        if (!window || !window->isLoaded()) return;
        if (window->label("lblMsg").caption() == label(2) && pollsSeen++ == 0) hold.reset();
    });
    openCFD(1202);
    EXPECT_GT(pollsSeen, 0);
    EXPECT_EQ(printed(), std::vector<std::string>{cfdFolder() + "AAA010101AAA_Factura_A122.htm"});
    EXPECT_TRUE(ui->messages().empty()) << messageTexts().front();
    EXPECT_EQ(hostValue("SELECT CFDStatusID FROM tvInvoices WHERE InvoiceID=1202"), Variant(std::int16_t{3}));
}

}  // namespace
}  // namespace filestest
