// The pull-back: statuses, number, series and date copied from the server row, and the stamp
// files and stamp data of a document done for the first time.
#include "tests/cfd/cfd_fixture.h"

#include <filesystem>
#include <functional>

#include "platform/fs/file_io.h"
#include "platform/runtime/codepage.h"
#include "platform/runtime/date.h"

namespace cfdtest {
namespace {

using automation::Variant;

class StatusSync : public CfdTest {
protected:
    Variant invoice(std::int32_t id, const std::string& column) { return host("tvInvoices", "InvoiceID", id, column); }
    Variant stamp(std::int32_t id, const std::string& column) { return host("tvInvoicesCFD", "InvoiceID", id, column); }
    void refreshAll() { call("RefreshCFDStatusFromServer", {}); }
    void refresh(std::int16_t type, std::int32_t id) {
        call("RefreshCFDStatusFromServerForDocument", {Variant(type), Variant(id)});
    }
    // Puts a server row for a document the host shows as handed over.
    void handedOver(std::int16_t type, std::int32_t id, const std::string& table, const std::string& key) {
        conn->execute("UPDATE " + table + " SET CFDStatusID=2 WHERE " + key + "=" + std::to_string(id));
        serverSql("INSERT INTO docDocumentCFD (BusinessEntityID, DocumentID, DocumentTypeID, CFDStatusID) VALUES (7, " +
                  std::to_string(id) + ", " + std::to_string(type) + ", 2)");
    }
};

TEST_F(StatusSync, IssuedInvoiceGetsNumberSeriesDateFilesAndStampData) {
    refreshAll();
    EXPECT_TRUE(ui->messages().empty()) << boxes().front();
    EXPECT_EQ(invoice(8005, "CFDStatusID"), Variant(std::int16_t{3}));
    EXPECT_EQ(invoice(8005, "CFDStatusCancelledID"), Variant(std::int16_t{0}));
    EXPECT_EQ(invoice(8005, "InvoiceNumber"), Variant("205"));
    EXPECT_EQ(invoice(8005, "SeriesInvoiceNumber"), Variant("A"));
    EXPECT_EQ(invoice(8005, "Date Invoice"), Variant(runtime::fromCivil(2026, 12, 5, 10, 0)));

    // The file names carry the number just received.
    const auto xmlFile = documents / "AAA010101AAA_Factura_A205.xml";
    const auto htmlFile = documents / "AAA010101AAA_Factura_A205.html";
    ASSERT_TRUE(std::filesystem::exists(xmlFile));
    ASSERT_TRUE(std::filesystem::exists(htmlFile));
    EXPECT_NE(fs::readFile(xmlFile).find("\r\n"), std::string::npos);  // written as the server holds it

    const std::string xml = stamp(8005, "CFDFileXML").toText();
    EXPECT_EQ(xml.find('\n'), std::string::npos);  // read back without line breaks
    EXPECT_EQ(xml.rfind("<?xml", 0), 0u);
    EXPECT_EQ(stamp(8005, "CFDSello"), Variant("c2VsbG8gZGUgbGEgZmFjdHVyYSAyMDUgZW1pdGlkYSBwb3IgZWwgc2Vydmlkb3I=\r\n"));
    EXPECT_EQ(stamp(8005, "CFDCadenaOriginal"), Variant("||2.2|A|205|2026-12-05T10:00:00|12345|2026|AAA010101AAA||\r\n"));
    EXPECT_EQ(stamp(8005, "CFDCertificado"), Variant("00001000000100000800"));
    EXPECT_EQ(stamp(8005, "CFDAprobacion"), Variant("12345/2026"));
    EXPECT_EQ(stamp(8005, "CFDIFolioFiscal"), Variant("6F1A2B3C-0000-4D5E-8F90-A1B2C3D4E5F6"));
    EXPECT_EQ(stamp(8005, "CFDIFechaCertificacion"), Variant("2026-12-05T10:00:05"));
    EXPECT_EQ(stamp(8005, "CFDINumSerieCertificadoSAT"), Variant("00001000000200000192"));
    EXPECT_EQ(stamp(8005, "CFDINumSerieCertificadoEmisor"), Variant("00001000000100000800"));
    EXPECT_EQ(stamp(8005, "CFDISelloDigitalSAT"), Variant("U2VsbG8gZGVsIFNBVCBwYXJhIGxhIGZhY3R1cmEgMjA1\r\n"));
    EXPECT_EQ(stamp(8005, "CFDISelloDigitalEmisor"), Variant("c2VsbG8gZGUgbGEgZmFjdHVyYSAyMDU=\r\n"));
    EXPECT_EQ(stamp(8005, "CFDICadenaOriginal"),
              Variant("||1.0|6F1A2B3C-0000-4D5E-8F90-A1B2C3D4E5F6|2026-12-05T10:00:05||\r\n"));
    EXPECT_EQ(stamp(8005, "CFDITimbreImage"),
              Variant("data:image/gif;base64,R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7"));
    // The document's own seal says that its files are in.
    EXPECT_EQ(invoice(8005, "CFDSello"), stamp(8005, "CFDSello"));
    // The pull-back leaves the host's list and pointer alone.
    EXPECT_FALSE(refreshGrid());
    EXPECT_TRUE(ui->busyPointerHistory().empty());
}

TEST_F(StatusSync, FailedDocumentGetsTheErrorTextAndAnEmptyTextIsNull) {
    handedOver(Invoice, 8001, "tvInvoices", "InvoiceID");
    handedOver(Invoice, 8002, "tvInvoices", "InvoiceID");
    serverSql("UPDATE docDocumentCFD SET CFDStatusID=-1, CFDStatusError='RFC del receptor no registrado' "
              "WHERE DocumentID=8001;"
              "UPDATE docDocumentCFD SET CFDStatusID=-1, CFDStatusError='', CFDStatusCancelledID=-1, "
              "CFDStatusCancelError='' WHERE DocumentID=8002");
    refreshAll();
    EXPECT_EQ(invoice(8001, "CFDStatusID"), Variant(std::int16_t{-1}));
    EXPECT_EQ(invoice(8001, "CFDStatusError"), Variant("RFC del receptor no registrado"));
    EXPECT_EQ(invoice(8002, "CFDStatusID"), Variant(std::int16_t{-1}));
    EXPECT_TRUE(invoice(8002, "CFDStatusError").isNull());
    EXPECT_TRUE(invoice(8002, "CFDStatusCancelledError").isNull());
    EXPECT_EQ(invoice(8002, "CFDStatusCancelledID"), Variant(std::int16_t{-1}));
}

TEST_F(StatusSync, StatusTheHostHasQueuedIsKept) {
    // The cancellation was queued after the issue went: the server does not know of it ye
    seed("UPDATE tvInvoices SET Canceled=1, CFDStatusCancelledID=1, CFDStatusCancelledError='x' WHERE InvoiceID=8005");
    refresh(Invoice, 8005);
    EXPECT_EQ(invoice(8005, "CFDStatusID"), Variant(std::int16_t{3}));
    EXPECT_EQ(invoice(8005, "CFDStatusCancelledID"), Variant(std::int16_t{1}));
    EXPECT_EQ(invoice(8005, "CFDStatusCancelledError"), Variant("x"));
}

TEST_F(StatusSync, NothingIsPulledBackWithoutARegisteredCompany) {
    // Rows of company 0 may be any unregistered company's.
    serverSql("UPDATE docDocumentCFD SET BusinessEntityID=0");
    seed("DELETE FROM engParameters WHERE Key='BusinessEntityID'");
    refreshAll();
    EXPECT_TRUE(ui->messages().empty()) << boxes().front();
    EXPECT_EQ(invoice(8005, "CFDStatusID"), Variant(std::int16_t{2}));
    EXPECT_EQ(invoice(8005, "InvoiceNumber"), Variant("105"));
    EXPECT_FALSE(std::filesystem::exists(documents));
}

TEST_F(StatusSync, DocumentStillWaitingKeepsTheNumberSeriesAndDateTheHostGaveIt) {
    handedOver(Invoice, 8001, "tvInvoices", "InvoiceID");
    refresh(Invoice, 8001);
    EXPECT_EQ(invoice(8001, "CFDStatusID"), Variant(std::int16_t{2}));
    EXPECT_EQ(invoice(8001, "InvoiceNumber"), Variant("101"));
    EXPECT_EQ(invoice(8001, "SeriesInvoiceNumber"), Variant("A"));
    EXPECT_EQ(invoice(8001, "Date Invoice"), Variant(runtime::fromCivil(2026, 12, 1)));
}

TEST_F(StatusSync, CreditAndChargeNotesAreFoundUnderTheTypeTheyWentAs) {
    handedOver(CreditNote, 8101, "tvCreditNotes", "CreditNoteID");
    handedOver(ChargeNote, 8102, "tvCreditNotes", "CreditNoteID");
    serverSql("UPDATE docDocumentCFD SET CFDStatusID=-1, CFDFolio=31, CFDSerial='NC' WHERE DocumentID=8101;"
              "UPDATE docDocumentCFD SET CFDStatusID=-1, CFDFolio=32 WHERE DocumentID=8102");
    refreshAll();
    EXPECT_EQ(host("tvCreditNotes", "CreditNoteID", 8101, "CFDStatusID"), Variant(std::int16_t{-1}));
    EXPECT_EQ(host("tvCreditNotes", "CreditNoteID", 8101, "CreditNoteNo"), Variant("31"));
    EXPECT_TRUE(host("tvCreditNotes", "CreditNoteID", 8101, "Serial").isNull());  // notes get no series
    EXPECT_EQ(host("tvCreditNotes", "CreditNoteID", 8102, "CFDStatusID"), Variant(std::int16_t{-1}));
    EXPECT_EQ(host("tvCreditNotes", "CreditNoteID", 8102, "CreditNoteNo"), Variant("32"));
}

TEST_F(StatusSync, DocumentWithStampDataAlreadyGetsNoFilesAgain) {
    seed("UPDATE tvInvoices SET CFDSello='imported before' WHERE InvoiceID=8005");
    refreshAll();
    EXPECT_EQ(invoice(8005, "CFDStatusID"), Variant(std::int16_t{3}));
    EXPECT_EQ(invoice(8005, "InvoiceNumber"), Variant("205"));
    EXPECT_FALSE(std::filesystem::exists(documents));
    EXPECT_EQ(scalar("SELECT count(*) FROM tvInvoicesCFD"), Variant(0));
}

TEST_F(StatusSync, NoServerRowOrNoHostRowChangesNothing) {
    seed("UPDATE tvInvoices SET CFDStatusID=2 WHERE InvoiceID=8001");
    refresh(Invoice, 8001);
    refresh(Invoice, 4242);
    EXPECT_EQ(invoice(8001, "CFDStatusID"), Variant(std::int16_t{2}));
    EXPECT_TRUE(ui->messages().empty());
}

TEST_F(StatusSync, UnknownDocumentTypeReachesTheHostAsAnError) {
    try {
        refresh(std::int16_t{4}, 8001);
        FAIL() << "no error";
    } catch (const automation::AutomationError&) {
    }
}

TEST_F(StatusSync, StampDataEdges) {
    const std::string seal(344, 'S');
    const std::string xml = "<Comprobante sello=\"" + seal + "\" noCertificado=\"123\"/>";
    const std::string html = "<html><body>sin timbre</body></html>";
    issue(Invoice, 8005, 205, "A", xml, html);
    refreshAll();
    const std::string wrapped = stamp(8005, "CFDSello").toText();
    EXPECT_EQ(wrapped, seal.substr(0, 90) + "\r\n" + seal.substr(90, 90) + "\r\n" + seal.substr(180, 90) + "\r\n" +
                           seal.substr(270));
    EXPECT_EQ(stamp(8005, "CFDAprobacion"), Variant("/"));
    EXPECT_EQ(stamp(8005, "CFDCadenaOriginal"), Variant("\r\n"));
    for (const char* column : {"CFDIFolioFiscal", "CFDIFechaCertificacion", "CFDISelloDigitalSAT", "CFDICadenaOriginal",
                               "CFDITimbreImage"})
        EXPECT_TRUE(stamp(8005, column).isNull()) << column;
}

TEST_F(StatusSync, HtmlInWindows1252IsReadToo) {
    const std::string html = runtime::utf8ToCp1252(
        "<b>FECHA DE CERTIFICACIÓN: </b>2026-12-05T10:00:05<br><b>FOLIO FISCAL: </b>ABC</b>");
    issue(Invoice, 8005, 205, "A", "<Comprobante sello=\"x\"/>", html);
    refreshAll();
    EXPECT_EQ(stamp(8005, "CFDIFechaCertificacion"), Variant("2026-12-05T10:00:05"));
    EXPECT_EQ(stamp(8005, "CFDIFolioFiscal"), Variant("ABC"));
}

TEST_F(StatusSync, ExistingDetailRowIsUpdatedAndEmptyXmlSkipsItsColumns) {
    seed("INSERT INTO tvInvoicesCFD (InvoiceID, CFDSello, CFDIFolioFiscal) VALUES (8005, 'old seal', 'old folio')");
    issue(Invoice, 8005, 205, "A", "", "<b>FOLIO FISCAL: </b>NEW-FOLIO<");
    refreshAll();
    EXPECT_EQ(scalar("SELECT count(*) FROM tvInvoicesCFD"), Variant(1));
    EXPECT_EQ(stamp(8005, "CFDSello"), Variant("old seal"));
    EXPECT_EQ(stamp(8005, "CFDIFolioFiscal"), Variant("NEW-FOLIO"));
}

// The setting names a folder whether or not it ends with a separator: the files go inside it.
TEST_F(StatusSync, DocumentsPathWithoutFinalSeparatorIsStillTheFolder) {
    setParameter("CFDDocumentsPath", (server->folder() / "cfd").string());
    refreshAll();
    EXPECT_TRUE(std::filesystem::is_directory(server->folder() / "cfd"));
    EXPECT_TRUE(std::filesystem::exists(server->folder() / "cfd" / "AAA010101AAA_Factura_A205.xml"));
    EXPECT_FALSE(std::filesystem::exists(server->folder() / "cfdAAA010101AAA_Factura_A205.xml"));
}

// A document done on the server stays done on the host whatever happens to its files: while
// they cannot be brought in, the reason is told once and kept in its error text, and every
// pull-back tries again; once they are in, no pull-back imports them again. Whatever the server
// row holds comes in meanwhile: the XML's seal and certificate with the status, whether the
// HTML is missing or the folder cannot take the files.
TEST_F(StatusSync, FilesThatCannotBeImportedLeaveTheDocumentDoneAndAreBroughtByALaterPullBack) {
    const struct {
        const char* name;
        std::function<void()> obstacle;
        std::function<void()> remove;
        const char* shown;
        bool sealed;  // the XML's stamp data are in while the obstacle stands
    } cases[] = {
        {"no HTML file on the server yet",
         [this] { serverSql("UPDATE docDocumentCFD SET CFDFileHTML=NULL WHERE DocumentID=8005"); },
         [this] { issue(Invoice, 8005, 205, "A", "<Comprobante sello=\"eA==\"/>", "<b>FOLIO FISCAL: </b>F1<"); },
         "todavía no tiene el archivo HTML", true},
        {"no XML file on the server yet",
         [this] { serverSql("UPDATE docDocumentCFD SET CFDFileXML=NULL WHERE DocumentID=8005"); },
         [this] { issue(Invoice, 8005, 205, "A", "<Comprobante sello=\"eA==\"/>", "<b>FOLIO FISCAL: </b>F1<"); },
         "todavía no tiene el archivo XML", false},
        {"documents folder that cannot be created",
         [this] {
             setParameter("CFDDocumentsPath", (server->folder() / "no" / "such" / "folder/").string());
         },
         [this] { setParameter("CFDDocumentsPath", documents.string() + "/"); },
         "No se encontró la carpeta «", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        const auto html = documents / "AAA010101AAA_Factura_A205.html";
        c.obstacle();
        refreshAll();
        ASSERT_EQ(ui->messages().size(), 1u);
        EXPECT_EQ(ui->messages()[0].title, "SetCFDStatus");
        EXPECT_NE(ui->messages()[0].text.find("El documento 8005 ya fue emitido en el servidor de CFD"), std::string::npos)
            << ui->messages()[0].text;
        EXPECT_NE(ui->messages()[0].text.find(c.shown), std::string::npos) << ui->messages()[0].text;
        EXPECT_EQ(invoice(8005, "CFDStatusID"), Variant(std::int16_t{3}));
        EXPECT_EQ(invoice(8005, "InvoiceNumber"), Variant("205"));  // saved before the import, for its file names
        if (c.sealed) {
            const Variant seal("c2VsbG8gZGUgbGEgZmFjdHVyYSAyMDUgZW1pdGlkYSBwb3IgZWwgc2Vydmlkb3I=\r\n");
            EXPECT_EQ(invoice(8005, "CFDSello"), seal);
            EXPECT_EQ(stamp(8005, "CFDSello"), seal);
            EXPECT_EQ(stamp(8005, "CFDCertificado"), Variant("00001000000100000800"));
            EXPECT_EQ(stamp(8005, "CFDAprobacion"), Variant("12345/2026"));
        } else {
            EXPECT_TRUE(invoice(8005, "CFDSello").isNull());
            EXPECT_TRUE(stamp(8005, "CFDSello").isNull());
        }
        EXPECT_NE(invoice(8005, "CFDStatusError").textOr("").find(c.shown), std::string::npos);

        // Still in the way: tried again, not told again.
        refreshAll();
        EXPECT_EQ(ui->messages().size(), 1u) << boxes().back();
        EXPECT_EQ(invoice(8005, "CFDStatusID"), Variant(std::int16_t{3}));

        // Once the obstacle is gone, the next pull-back brings the files in.
        c.remove();
        refreshAll();
        EXPECT_EQ(ui->messages().size(), 1u) << boxes().back();
        EXPECT_EQ(invoice(8005, "CFDStatusID"), Variant(std::int16_t{3}));
        EXPECT_TRUE(invoice(8005, "CFDStatusError").isNull());
        EXPECT_FALSE(stamp(8005, "CFDSello").isNull());
        EXPECT_EQ(invoice(8005, "CFDSello"), stamp(8005, "CFDSello"));
        EXPECT_TRUE(std::filesystem::exists(html));

        // And the one after imports nothing.
        std::filesystem::remove(html);
        refreshAll();
        refresh(Invoice, 8005);
        EXPECT_FALSE(std::filesystem::exists(html));
        EXPECT_EQ(ui->messages().size(), 1u) << boxes().back();
    }
}

// The demonstration's own case: an invoice the CFDI component stamped (status 3, its fiscal
// folio and PAC in tvInvoicesCFD, no CFDSello of its own) whose upload the CFD server refused
// before the business moved to CFDI. Whichever road of the CFD road meets it, the invoice keeps
// its status and stamp, nothing goes to the server to issue it, and the server's row is told
// once for the call where the road meets the document; the pull-back of every pending document
// does not meet it at all.
TEST_F(StatusSync, DocumentStampedByTheCfdiComponentIsNeverTakenUpByTheCfdRoad) {
    const std::string told =
        "Facturación electrónica | El documento ID 8002 ya está timbrado como CFDI (tiene folio fiscal): el registro "
        "anterior que el servidor de facturación electrónica tiene de él no se toma en cuenta, y el documento no se "
        "modifica ni se vuelve a enviar.";
    const struct {
        const char* name;
        std::function<void()> road;
        std::vector<std::string> shown;
    } roads[] = {
        {"pull-back of every pending document", [this] { refreshAll(); }, {}},
        {"pull-back of the document", [this] { refresh(Invoice, 8002); }, {told}},
        {"submission run that selects it", [this] { processCFD(InvoicesModule, "8002"); }, {told}},
        {"upload of the document", [this] { sendCFD(InvoicesModule, Invoice, 8002); }, {told}},
    };
    for (const auto& road : roads) {
        SCOPED_TRACE(road.name);
        fresh();
        seed("UPDATE tvInvoices SET CFDStatusID=3, CFDStatusCancelledID=0, DocumentCFDID=41 WHERE InvoiceID=8002;"
             "INSERT INTO tvInvoicesCFD (InvoiceID, CFDSello, CFDIFolioFiscal, PAC) VALUES "
             "(8002, 'c2VsbG8gQ0ZESQ==', 'AD2F6E8A-1B3C-4D5E-8F90-A1B2C3D4E5F6', 2)");
        serverSql("INSERT INTO docDocumentCFD (BusinessEntityID, DocumentID, DocumentTypeID, CFDStatusID, "
                  "CFDStatusCancelledID, CFDStatusError) VALUES (7, 8002, 5, -1, 0, 'RFC del receptor no válido')");
        road.road();
        EXPECT_EQ(boxes(), road.shown);
        EXPECT_EQ(invoice(8002, "CFDStatusID"), Variant(std::int16_t{3}));
        EXPECT_EQ(invoice(8002, "CFDStatusCancelledID"), Variant(std::int16_t{0}));
        EXPECT_TRUE(invoice(8002, "CFDStatusError").isNull());
        EXPECT_EQ(invoice(8002, "InvoiceNumber"), Variant("102"));
        EXPECT_EQ(stamp(8002, "CFDSello"), Variant("c2VsbG8gQ0ZESQ=="));
        EXPECT_EQ(stamp(8002, "CFDIFolioFiscal"), Variant("AD2F6E8A-1B3C-4D5E-8F90-A1B2C3D4E5F6"));
        EXPECT_EQ(serverCount("SELECT count(*) FROM docDocumentCFD WHERE DocumentID=8002"), 1);
        EXPECT_EQ(serverRow(Invoice, 8002, "CFDStatusID"), Variant(std::int16_t{-1}));
        EXPECT_EQ(serverCount("SELECT count(*) FROM docDocumentCFDItem"), 0);
    }
}

// After an upgrade the host holds documents issued long ago whose data came in before the road
// kept which files are owed: done, their stamp data in the detail row, no CFDSello of their own.
// No pull-back visits them for their files again. What an earlier version left done without its
// data is found all the same (nothing of it is in the road's table): an invoice with no stamp data
// at all (the import never got to it), and one carrying that version's note that it would try
// again (its XML data in, the HTML's not); one pull-back brings their data in, and the next
// imports nothing.
TEST_F(StatusSync, DocumentsDoneWithTheirDataAreLeftAloneThoseLeftWithoutItAreFinished) {
    seed("UPDATE tvInvoices SET CFDStatusID=3, CFDStatusCancelledID=0 WHERE InvoiceID IN (8001, 8002, 8005);"
         "INSERT INTO tvInvoicesCFD (InvoiceID, CFDSello) VALUES (8005, 'sello de antes');"
         "UPDATE tvInvoices SET CFDStatusError='El documento 8002 ya fue emitido en el servidor de CFD, pero no se "
         "pudieron traer sus archivos de timbre; se volverá a intentar en la siguiente actualización.' "
         "WHERE InvoiceID=8002;"
         "INSERT INTO tvInvoicesCFD (InvoiceID, CFDFileXML, CFDSello) VALUES (8002, '<Comprobante sello=\"eA==\"/>', "
         "'eA==');");
    serverSql("UPDATE docDocumentCFD SET CFDFolio=999 WHERE DocumentID=8005");
    for (const int id : {8001, 8002}) {
        serverSql("INSERT INTO docDocumentCFD (BusinessEntityID, DocumentID, DocumentTypeID, CFDStatusID) VALUES (7, " +
                  std::to_string(id) + ", 5, 2)");
        issue(Invoice, id, id - 7800, "A", "<Comprobante sello=\"c2VsbG8=\"/>",
              "<b>FOLIO FISCAL: </b>F-" + std::to_string(id) + "<");
    }

    refreshAll();
    EXPECT_TRUE(ui->messages().empty()) << boxes().front();
    EXPECT_EQ(invoice(8005, "InvoiceNumber"), Variant("105"));
    EXPECT_EQ(stamp(8005, "CFDSello"), Variant("sello de antes"));
    for (const int id : {8001, 8002}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(invoice(id, "CFDStatusID"), Variant(std::int16_t{3}));
        EXPECT_EQ(invoice(id, "InvoiceNumber"), Variant(std::to_string(id - 7800)));
        EXPECT_TRUE(invoice(id, "CFDStatusError").isNull());
        EXPECT_EQ(stamp(id, "CFDIFolioFiscal"), Variant("F-" + std::to_string(id)));
        EXPECT_EQ(invoice(id, "CFDSello"), stamp(id, "CFDSello"));
    }

    std::filesystem::remove_all(documents);
    refreshAll();
    // Asked for by itself, a document done with its data takes the server's values, not its files.
    refresh(Invoice, 8005);
    EXPECT_EQ(invoice(8005, "InvoiceNumber"), Variant("999"));
    EXPECT_EQ(stamp(8005, "CFDSello"), Variant("sello de antes"));
    EXPECT_TRUE(ui->messages().empty()) << boxes().front();
    EXPECT_FALSE(std::filesystem::exists(documents));
}

}  // namespace
}  // namespace cfdtest
