// Stamped document files: the XML and PDF from the CFD server, the local files OpenCFD opens,
// and the checks before any of them.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/thread_state.h"
#include "platform/config/config.h"
#include "platform/automation/error.h"
#include "tests/cfd/files/files_fixture.h"

using automation::Variant;
namespace stdfs = std::filesystem;

namespace filestest {
namespace {

// The base fixture is used unchanged.
class StampedFilesTest : public FilesTest {};

TEST_F(StampedFilesTest, CreateCFDXMLWritesTheServerXmlIntoTheSubfolderWhateverTheDocumentsPath) {
    const std::string elsewhere = scratch("documentos");
    // The documents path points elsewhere. CreateCFDXML still writes into the CFD subfolder,
    // leaving that folder empty.
    setParameter("CFDDocumentsPath", elsewhere);
    // An older, longer file of the same name is replaced entirely.
    writeFile(cfdFolder() + "AAA010101AAA_Factura_A120.xml", std::string(500, 'x'));
    select(InvoicesModule, "1200");
    call("CreateCFDXML");
    EXPECT_TRUE(ui->messages().empty()) << messageTexts().front();
    EXPECT_EQ(readFile(cfdFolder() + "AAA010101AAA_Factura_A120.xml"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Comprobante serie=\"A\" folio=\"120\"/>");
    EXPECT_EQ(opened(), std::vector<std::string>{cfdFolder() + "AAA010101AAA_Factura_A120.xml"});
    EXPECT_TRUE(stdfs::is_empty(elsewhere));
}

TEST_F(StampedFilesTest, CreateCFDXMLRefusals) {
    struct Case {
        std::int32_t module;
        const char* allIds;
        const char* serverSql;  // run on the server first
        const char* hostSql;    // run on the host first
        const char* text;
        const char* title;
    };
    // Most cases change one thing on the server or the host. The unregistered company is reported
    // under "Generación de PDF" even here. Folio 0 counts as having no information, and a null XML
    // is reported as missing on the server.
    const Case cases[] = {
        {InvoicesModule, "", "", "", "Tiene que seleccionar un documento", "CFD"},
        {InvoicesModule, "1200,1204", "", "", "Solo puede generar un documento a la vez", "CFD"},
        {InvoicesModule, "1200", "", "UPDATE engParameters SET Value='0' WHERE Key='BusinessEntityID'",
         "No esta dado de alto como cliente en el servidor de facturas electrónicas", "Generación de PDF"},
        {InvoicesModule, "1201", "", "",
         "El documento seleccionado debe de ser válido para generar el archivo PDF", "Generación de XML"},
        {InvoicesModule, "1204", "", "", "No hay información para generar el archivo", "Generación de XML"},
        {InvoicesModule, "1200", "UPDATE docDocumentCFD SET CFDFolio=0 WHERE DocumentID=1200", "",
         "No hay información para generar el archivo", "Generación de XML"},
        {InvoicesModule, "1200", "UPDATE docDocumentCFD SET CFDFileXML=NULL WHERE DocumentID=1200", "",
         "El archivo XML no existe en el servidor", "Generación de XML"},
        {InvoicesModule, "doce", "", "", "La selección de registros no es válida: \"doce\".", "CFD"},
    };
    for (const auto& c : cases) {
        ui->clearRecords();
        serverSql(c.serverSql);
        seed(c.hostSql);
        select(c.module, c.allIds);
        call("CreateCFDXML");
        ASSERT_EQ(ui->messages().size(), 1u) << c.allIds << ": " << c.text;
        // starts_with is used because the selection message continues past the text listed in the
        // case.
        EXPECT_TRUE(ui->messages()[0].text.starts_with(c.text)) << ui->messages()[0].text;
        EXPECT_EQ(ui->messages()[0].title, c.title) << c.text;
        EXPECT_TRUE(opened().empty()) << c.text;
        // Undo this case's changes for the next one.
        serverSql("UPDATE docDocumentCFD SET CFDFolio=120, CFDFileXML=CAST('<x/>' AS BLOB) WHERE DocumentID=1200");
        seed("UPDATE engParameters SET Value='7' WHERE Key='BusinessEntityID'");
    }
    // No case may have written the XML.
    EXPECT_FALSE(stdfs::exists(cfdFolder() + "AAA010101AAA_Factura_A120.xml"));
}

TEST_F(StampedFilesTest, OpenCFDPDFOpensALocalFileWithoutAskingTheServer) {
    const std::string documents = scratch("documentos");
    setParameter("CFDDocumentsPath", documents);
    writeFile(documents + "AAA010101AAA_Factura_A120.PDF", "%PDF local");
    // The server cannot be reached. A PDF already in the documents folder must still open, without
    // a connection being stored in the thread state.
    serverUnreachable();
    // An empty selection shows that the id comes from the arguments, not from the selection.
    select(InvoicesModule, "");
    call("OpenCFDPDF", {Variant(Invoice), Variant(std::int32_t{1200})});
    EXPECT_TRUE(ui->messages().empty());
    EXPECT_EQ(opened(), std::vector<std::string>{documents + "AAA010101AAA_Factura_A120.PDF"});
    EXPECT_FALSE(core::threadState().cfdServerConnection.present);
}

TEST_F(StampedFilesTest, OpenCFDPDFFetchesAMissingFileFromTheServer) {
    // The documents path is one level below an existing folder and is created when the PDF is
    // fetched.
    const std::string documents = scratch("documentos") + "pdf/";  // created (one level) when missing
    setParameter("CFDDocumentsPath", documents);
    select(InvoicesModule, "");
    call("OpenCFDPDF", {Variant(Invoice), Variant(std::int32_t{1200})});
    EXPECT_EQ(readFile(documents + "AAA010101AAA_Factura_A120.PDF"), "%PDF-1.4 factura A120");
    EXPECT_EQ(opened(), std::vector<std::string>{documents + "AAA010101AAA_Factura_A120.PDF"});
}

// Invoice is passed for both ids. The module's table gives each document's real type, and that
// type is written back into the first argument.
TEST_F(StampedFilesTest, OpenCFDPDFTakesTheTypeOfTheModulesTableAndWritesItBack) {
    const std::pair<std::int32_t, std::int16_t> cases[] = {{1300, CreditNote}, {1301, ChargeNote}};
    for (const auto& [id, type] : cases) {
        // With the credit-notes module selected, 1300 is a credit note and 1301 a charge note.
        select(CreditNotesModule, "");
        std::vector<Variant> args{Variant(Invoice), Variant(id)};
        call("OpenCFDPDF", args);
        EXPECT_EQ(args[0], Variant(type)) << id;
    }
    // No documents path is set, so both PDFs go into the CFD subfolder.
    EXPECT_EQ(opened(), (std::vector<std::string>{cfdFolder() + "AAA010101AAA_NotaCredito_30.PDF",
                                                  cfdFolder() + "AAA010101AAA_NotaCargo_31.PDF"}));
    EXPECT_EQ(readFile(cfdFolder() + "AAA010101AAA_NotaCargo_31.PDF"), "%PDF-1.4 nota de cargo 31");
}

// Folio 0, a null PDF and a missing row each give the same message. No file is written and nothing
// is opened.
TEST_F(StampedFilesTest, OpenCFDPDFWithoutUsableServerFileWritesNothing) {
    const char* cases[] = {
        "UPDATE docDocumentCFD SET CFDFolio=0 WHERE DocumentID=1200",
        "UPDATE docDocumentCFD SET CFDFilePDF=NULL WHERE DocumentID=1200",
        "DELETE FROM docDocumentCFD WHERE DocumentID=1200",
    };
    for (const char* sql : cases) {
        ui->clearRecords();
        serverSql(sql);
        select(InvoicesModule, "");
        call("OpenCFDPDF", {Variant(Invoice), Variant(std::int32_t{1200})});
        EXPECT_EQ(messageTexts(), std::vector<std::string>{"No hay información para generar el archivo"}) << sql;
        EXPECT_EQ(messageTitles(), std::vector<std::string>{"Generación de PDF"}) << sql;
    }
    EXPECT_FALSE(stdfs::exists(cfdFolder() + "AAA010101AAA_Factura_A120.PDF"));
    EXPECT_TRUE(opened().empty());
}

TEST_F(StampedFilesTest, CreateCFDPDFoldChecksTheSelectionThenOpensThePdf) {
    struct Case {
        const char* allIds;
        const char* text;
    };
    // Documents 1201 and 1203 are both refused as invalid for a PDF.
    const Case cases[] = {
        {"", "Tiene que seleccionar un documento"},
        {"1200, 1300", "Solo puede generar un documento a la vez"},
        {"1201", "El documento seleccionado debe de ser válido para generar el archivo PDF"},
        {"1203", "El documento seleccionado debe de ser válido para generar el archivo PDF"},
    };
    for (const auto& c : cases) {
        ui->clearRecords();
        select(InvoicesModule, c.allIds);
        call("CreateCFDPDFold");
        EXPECT_EQ(messageTexts(), std::vector<std::string>{c.text}) << c.allIds;
        EXPECT_EQ(messageTitles(), std::vector<std::string>{"Generación de PDF"}) << c.allIds;
    }
    ui->clearRecords();
    select(InvoicesModule, "1200");
    call("CreateCFDPDFold");
    EXPECT_TRUE(ui->messages().empty());
    // The valid selection opens the PDF from the CFD subfolder.
    EXPECT_EQ(opened(), std::vector<std::string>{cfdFolder() + "AAA010101AAA_Factura_A120.PDF"});

    // A selection that is not a whole number goes through the one selection check.
    ui->clearRecords();
    // "9.6" is refused by the shared selection check, with its full message, under this function's
    // title.
    select(InvoicesModule, "9.6");
    call("CreateCFDPDFold");
    EXPECT_EQ(messageTexts(), std::vector<std::string>{"La selección de registros no es válida: \"9.6\". Debe ser una "
                                                       "lista de números enteros separados por comas."});
    EXPECT_EQ(messageTitles(), std::vector<std::string>{"Generación de PDF"});
}

// With only the PDF present, the PDF opens. Once an htm exists beside it, the htm is preferred.
TEST_F(StampedFilesTest, OpenCFDPrefersTheHtmlThenThePdfOfTheSubfolder) {
    writeFile(cfdFolder() + "AAA010101AAA_Factura_A120.PDF", "pdf");
    call("OpenCFD", {Variant(Invoice), Variant(std::int32_t{1200})});
    writeFile(cfdFolder() + "AAA010101AAA_Factura_A120.htm", "html");
    call("OpenCFD", {Variant(Invoice), Variant(std::int32_t{1200})});
    EXPECT_EQ(opened(), (std::vector<std::string>{cfdFolder() + "AAA010101AAA_Factura_A120.PDF",
                                                  cfdFolder() + "AAA010101AAA_Factura_A120.htm"}));
    EXPECT_TRUE(ui->formsShown().empty());
}

// First only the subfolder has a file, so its htm opens. After OpenCFDPDF writes the PDF into the
// documents folder, OpenCFD opens that PDF rather than the subfolder's htm.
TEST_F(StampedFilesTest, OpenCFDLooksInTheDocumentsFolderFirstThenInTheSubfolder) {
    const std::string documents = scratch("documentos");
    setParameter("CFDDocumentsPath", documents);
    writeFile(cfdFolder() + "AAA010101AAA_Factura_A120.htm", "html");
    call("OpenCFD", {Variant(Invoice), Variant(std::int32_t{1200})});
    // The PDF that OpenCFDPDF writes into the documents folder is found there.
    select(InvoicesModule, "1200");
    call("OpenCFDPDF", {Variant(Invoice), Variant(std::int32_t{1200})});
    call("OpenCFD", {Variant(Invoice), Variant(std::int32_t{1200})});
    EXPECT_EQ(opened(), (std::vector<std::string>{cfdFolder() + "AAA010101AAA_Factura_A120.htm",
                                                  documents + "AAA010101AAA_Factura_A120.PDF",
                                                  documents + "AAA010101AAA_Factura_A120.PDF"}));
    EXPECT_TRUE(ui->formsShown().empty());
}

// Document 1201 has no files. A modal request form is shown with the busy pointer on, then off.
// Nothing is opened, and the CFD subfolder now exists.
TEST_F(StampedFilesTest, OpenCFDWaitsForADocumentWithoutFiles) {
    const std::string documents = scratch("documentos");
    setParameter("CFDDocumentsPath", documents);
    // The handler closes the form as soon as it appears.
    ui->onForm("frmeInvoiceRequest", [](ui::Form& form) { form.close(); });
    call("OpenCFD", {Variant(Invoice), Variant(std::int32_t{1201})});
    ASSERT_EQ(ui->formsShown().size(), 1u);
    EXPECT_EQ(ui->formsShown()[0].name, "frmeInvoiceRequest");
    EXPECT_TRUE(ui->formsShown()[0].modal);
    EXPECT_EQ(ui->busyPointerHistory(), (std::vector<bool>{true, false}));
    EXPECT_TRUE(opened().empty());
    EXPECT_TRUE(stdfs::is_directory(cfdFolder()));
}

// With company id 0, the PDF, XML and HTML functions all give the same message under the title
// "Generación de PDF".
TEST_F(StampedFilesTest, CreateDocumentBasedOnSelectedIDNotRegisteredTitleIsAlwaysPdf) {
    seed("UPDATE engParameters SET Value='0' WHERE Key='BusinessEntityID'");
    for (const char* name : {"CreateCFDPDF", "CreateCFDXML", "CreateCFDHTML"}) {
        ui->clearRecords();
        select(InvoicesModule, "1200");
        executeFunction(name);
        EXPECT_EQ(messageTexts(),
                  std::vector<std::string>{"No esta dado de alto como cliente en el servidor de facturas electrónicas"})
            << name;
        EXPECT_EQ(messageTitles(), std::vector<std::string>{"Generación de PDF"}) << name;
    }
}

// An empty account table on the server is reported even though two documents are selected, and
// nothing is opened.
TEST_F(StampedFilesTest, CreateDocumentBasedOnSelectedIDWithoutAccountOnTheServerIsToldSo) {
    serverSql("DELETE FROM orgBusinessEntity");
    select(InvoicesModule, "1200, 1201");
    executeFunction("CreateCFDPDF");
    EXPECT_EQ(messageTexts(),
              std::vector<std::string>{"No esta dado de alto como cliente en el servidor de facturas electrónicas"});
    EXPECT_EQ(messageTitles(), std::vector<std::string>{"Generación de PDF"});
    EXPECT_TRUE(opened().empty());
}

// Each document that is not done gets its own message, in selection order.
TEST_F(StampedFilesTest, CreateDocumentBasedOnSelectedIDReportsDocumentsNotDoneInTurn) {
    select(InvoicesModule, "1201, 1203");
    executeFunction("CreateCFDPDF");
    const std::string tail = " no ha sido procesado con éxito y por consecuencia no se puede generar el archivo solicitado.";
    EXPECT_EQ(messageTexts(), (std::vector<std::string>{"El document ID1201" + tail, "El document ID1203" + tail}));
    EXPECT_EQ(messageTitles(), (std::vector<std::string>{"Orrick", "Orrick"}));
}

// Each failure is caught inside the call. Exactly one message is shown, titled with the requested
// file type.
TEST_F(StampedFilesTest, CreateDocumentBasedOnSelectedIDTrapsItsFailures) {
    struct Case {
        std::int32_t module;
        const char* allIds;
        const char* serverSql;
        const char* fileType;
    };
    const Case cases[] = {
        {InvoicesModule, "1200; DROP TABLE tvInvoices", "", "PDF"},          // not a list of numbers
        {InvoicesModule, "1200", "UPDATE orgBusinessEntity SET CFDOnTest=NULL", "XML"},  // unreadable flag
    };
    for (const auto& c : cases) {
        ui->clearRecords();
        serverSql(c.serverSql);
        select(c.module, c.allIds);
        // The call must not throw for a bad selection or an unreadable server flag.
        EXPECT_NO_THROW(call("CreateDocumentBasedOnSelectedID", {Variant(c.fileType)}));
        ASSERT_EQ(ui->messages().size(), 1u) << c.allIds;
        EXPECT_EQ(ui->messages()[0].title, std::string("Generación de archivo ") + c.fileType);
    }
    // tvInvoices still holds five rows, so the selection text was never run as SQL.
    EXPECT_EQ(hostValue("SELECT COUNT(*) FROM tvInvoices").toLong(), 5);
}

TEST_F(StampedFilesTest, AServerThatCannotBeOpenedIsReportedThenTheQueryFails) {
    serverUnreachable();
    select(InvoicesModule, "1200");
    executeFunction("CreateCFDPDF");
    // Two messages: first the failed connection, then the failed file generation.
    EXPECT_EQ(messageTitles(), (std::vector<std::string>{"Conexión al servidor de CFD", "Generación de archivo PDF"}));

    // The server may have been down for a moment: the next call tries it again.
    ui->clearRecords();
    // Points the data source back at the server database. The next call connects again, so the
    // failed connection was not kept.
    config::set("Orrick", "CFDServer1.DataSource", serverDb->path());
    call("OpenCFDPDF", {Variant(Invoice), Variant(std::int32_t{1200})});
    EXPECT_TRUE(ui->messages().empty()) << messageTitles().front();
    EXPECT_EQ(opened().size(), 1u);
}

}  // namespace
}  // namespace filestest
