// Save writes the PAC's answer into the host tables of both layouts.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "cfdi/model/document.h"
#include "cfdi/model/stamp_rules.h"
#include "cfdi/run/save.h"
#include "cfdi/thread_state.h"
#include "core/base64.h"
#include "platform/automation/error.h"
#include "platform/db/connection.h"
#include "platform/runtime/date.h"
#include "tests/cfdi/cfdi_fixture.h"

namespace {

using automation::Variant;
using cfditest::Layout;

// Each test picks the host layout with useLayout. cell reads back a single value, so every
// expectation checks one column.
class SaveTest : public cfditest::SellaroTest {
protected:
    Variant cell(const std::string& sql) { return database->conn().scalar(sql); }

    // Builds a document as it stands after a successful stamp: status 3 (the value these tests
    // treat as stamped), series A, folio 17, an answer date, and the sello, UUID and cadena
    // original that the tests later look for in the stamp table. PAC and XML are left for each
    // test to set.
    static cfdi::model::Document stamped(std::int32_t id, std::int32_t type) {
        cfdi::model::Document d;
        d.DocumentID = id;
        d.DocumentTypeID = type;
        d.DocumentCFDID = 7001;
        d.CFDStatusID = 3;
        d.Serial = "A";
        d.Folio = "17";
        d.RespuestaDateDocument = runtime::fromCivil(2026, 12, 1, 9, 15);
        d.RespuestaCFDSello = "sello";
        d.RespuestaCFDIFolioFiscal = "0F1E2D3C-UUID";
        d.RespuestaCFDICadenaOriginal = "||1.0|uuid||";
        return d;
    }
};

// The seeded error, cancel date and Canceled flag are there to show that a stamped save clears
// them. The account's PAC is set to 2, so a stored 1 can only come from the document.
TEST_F(SaveTest, StampedInvoiceOlderLayoutWritesRowAndCreatesStampRow) {
    useLayout(Layout::ZVK9);
    cfdi::serviceAccount().pac = 2;
    seed("INSERT INTO tvInvoices (InvoiceID, CFDStatusError, DateCancel, Canceled) "
         "VALUES (45, 'old error', '2026-11-01', 1)");
    auto d = stamped(45, 5);
    d.PAC = 1;  // the PAC that stamped the document is stored, not the account's
    // The XML arrives Base64-encoded, and the stamp table is expected to hold the decoded text.
    d.RespuestaArchivoXML = core::encodeTextBase64("<cfdi:Comprobante/>");
    cfdi::run::saveDocument(d);

    // shown() holds the messages the save put up. An empty list means nothing was reported.
    EXPECT_TRUE(shown().empty());
    EXPECT_EQ(cell("SELECT CFDStatusID FROM tvInvoices WHERE InvoiceID=45").toLong(), 3);
    EXPECT_EQ(cell("SELECT DocumentCFDID FROM tvInvoices WHERE InvoiceID=45").toLong(), 7001);
    EXPECT_TRUE(cell("SELECT CFDStatusError FROM tvInvoices WHERE InvoiceID=45").isNull());
    EXPECT_TRUE(cell("SELECT DateCancel FROM tvInvoices WHERE InvoiceID=45").isNull());
    EXPECT_FALSE(cell("SELECT Canceled FROM tvInvoices WHERE InvoiceID=45").toBool());
    EXPECT_EQ(cell("SELECT SeriesInvoiceNumber FROM tvInvoices WHERE InvoiceID=45").toText(), "A");
    EXPECT_EQ(cell("SELECT InvoiceNumber FROM tvInvoices WHERE InvoiceID=45").toText(), "17");
    // Dates are compared by serial value, so the answer date must replace the row's date exactly.
    EXPECT_EQ(cell("SELECT [Date Invoice] FROM tvInvoices WHERE InvoiceID=45").toDate().serial,
              runtime::fromCivil(2026, 12, 1, 9, 15).serial);
    EXPECT_EQ(cell("SELECT CFDSello FROM tvInvoicesCFD WHERE InvoiceID=45").toText(), "sello");
    EXPECT_EQ(cell("SELECT CFDIFolioFiscal FROM tvInvoicesCFD WHERE InvoiceID=45").toText(), "0F1E2D3C-UUID");
    EXPECT_EQ(cell("SELECT CFDICadenaOriginalCFDI FROM tvInvoicesCFD WHERE InvoiceID=45").toText(), "||1.0|uuid||");
    // The document carries no certificate, so the column stays null.
    EXPECT_TRUE(cell("SELECT CFDCertificado FROM tvInvoicesCFD WHERE InvoiceID=45").isNull());
    EXPECT_EQ(cell("SELECT PAC FROM tvInvoicesCFD WHERE InvoiceID=45").toLong(), 1);
    EXPECT_EQ(cell("SELECT CFDFileXML FROM tvInvoicesCFD WHERE InvoiceID=45").toText(), "<cfdi:Comprobante/>");

    // A second save updates the same stamp row.
    d.RespuestaCFDSello = "otro";
    cfdi::run::saveDocument(d);
    // A single row in the whole table proves that the second save updated the row rather than
    // inserting another.
    EXPECT_EQ(cell("SELECT COUNT(*) FROM tvInvoicesCFD").toLong(), 1);
    EXPECT_EQ(cell("SELECT CFDSello FROM tvInvoicesCFD WHERE InvoiceID=45").toText(), "otro");
}

// In this layout type 8 writes to the honorary-note table. Status -1 marks a failed stamp, so the
// error goes to CFDStatusError, while the cancellation error and the series stay null.
TEST_F(SaveTest, ErrorTextGoesToTheColumnOfTheFailedStep) {
    useLayout(Layout::ZVK9);
    seed("INSERT INTO tvHonoraryNotes (HonoraryNoteID, [Date HonoraryNote]) VALUES (8, '2026-10-10')");
    cfdi::model::Document d;
    d.DocumentID = 8;
    d.DocumentTypeID = 8;
    d.DocumentCFDID = 1;
    d.CFDStatusID = -1;
    d.RespuestaError = "RFC inválido";
    cfdi::run::saveDocument(d);
    EXPECT_EQ(cell("SELECT CFDStatusError FROM tvHonoraryNotes WHERE HonoraryNoteID=8").toText(), "RFC inválido");
    EXPECT_TRUE(cell("SELECT CFDStatusCancelledError FROM tvHonoraryNotes WHERE HonoraryNoteID=8").isNull());
    EXPECT_TRUE(cell("SELECT SeriesHonoraryNoteNumber FROM tvHonoraryNotes WHERE HonoraryNoteID=8").isNull());
    // A zero answer date keeps the stored date.
    EXPECT_FALSE(cell("SELECT [Date HonoraryNote] FROM tvHonoraryNotes WHERE HonoraryNoteID=8").isNull());

    // Now the stamp stands (3) and the cancellation failed (-1). The error moves to the
    // cancellation column and the stamp error is cleared, so each save rewrites both error columns
    // from the document.
    d.CFDStatusID = 3;
    d.CFDStatusCancelledID = -1;
    d.RespuestaError = "Cancelación rechazada";
    cfdi::run::saveDocument(d);
    EXPECT_TRUE(cell("SELECT CFDStatusError FROM tvHonoraryNotes WHERE HonoraryNoteID=8").isNull());
    EXPECT_EQ(cell("SELECT CFDStatusCancelledError FROM tvHonoraryNotes WHERE HonoraryNoteID=8").toText(),
              "Cancelación rechazada");
}

TEST_F(SaveTest, NewerLayoutWritesCancellationStampRowAndDisplayNumber) {
    useLayout(Layout::QN);
    cfdi::serviceAccount().pac = 3;
    // With range 3, document id 3000152 is stored under host key 152 once the range offset is
    // taken off.
    setParameter("CFDDocumentIDRange", "3");
    seed("INSERT INTO docDocument (DocumentID) VALUES (152);"
         "INSERT INTO docDocumentFlat (DocumentID, DocNumber) VALUES (152, 'x')");
    auto d = stamped(3000152, 5);
    d.PAC = 1;
    // A cancellation failure that still carries a cancel answer date. The error goes to
    // CFDStatusCancelError, CancelledOn is filled and Canceled becomes true.
    d.CFDStatusCancelledID = -1;
    d.RespuestaError = "sin respuesta";
    d.RespuestaDateCancelled = runtime::fromCivil(2026, 12, 2, 0, 0);
    cfdi::run::saveDocument(d);

    EXPECT_TRUE(shown().empty());
    // In this layout the DocumentCFDID lands in CFDDocumentID, and the series lands in
    // FolioPrefix.
    EXPECT_EQ(cell("SELECT CFDDocumentID FROM docDocument WHERE DocumentID=152").toLong(), 7001);
    EXPECT_EQ(cell("SELECT CFDStatusCancelError FROM docDocument WHERE DocumentID=152").toText(), "sin respuesta");
    EXPECT_FALSE(cell("SELECT CancelledOn FROM docDocument WHERE DocumentID=152").isNull());
    EXPECT_TRUE(cell("SELECT Canceled FROM docDocument WHERE DocumentID=152").toBool());
    EXPECT_EQ(cell("SELECT FolioPrefix FROM docDocument WHERE DocumentID=152").toText(), "A");
    EXPECT_EQ(cell("SELECT PAC FROM docDocumentCFD WHERE DocumentID=152").toLong(), 1);
    // The display number is series followed by folio: "A" and "17" give "A17".
    EXPECT_EQ(cell("SELECT DocNumber FROM docDocumentFlat WHERE DocumentID=152").toText(), "A17");

    // With both series and folio empty, the display number is written as NULL rather than as an
    // empty string.
    d.Serial.clear();
    d.Folio.clear();
    cfdi::run::saveDocument(d);
    EXPECT_TRUE(cell("SELECT DocNumber FROM docDocumentFlat WHERE DocumentID=152").isNull());
}

// A stamp just received is stored whole or not at all, and the caller learns which.
TEST_F(SaveTest, StoringAStampIsAllOrNothingAndRaises) {
    useLayout(Layout::QN);
    // The trigger makes every insert into the stamp table abort, so the test can check that the
    // document row's changes do not survive the failed store.
    seed("INSERT INTO docDocument (DocumentID, CFDStatusID) VALUES (152, 0);"
         "CREATE TRIGGER refuse BEFORE INSERT ON docDocumentCFD BEGIN SELECT RAISE(ABORT, 'disco lleno'); END");
    auto d = stamped(152, 5);
    d.PAC = 3;
    // storeStamp reports the failure by throwing rather than by showing a message.
    EXPECT_THROW(cfdi::run::storeStamp(d, false), std::exception);
    EXPECT_TRUE(shown().empty());
    EXPECT_EQ(cell("SELECT CFDStatusID FROM docDocument WHERE DocumentID=152").toLong(), 0) << "rolled back";
    EXPECT_TRUE(cell("SELECT Folio FROM docDocument WHERE DocumentID=152").isNull());

    // Once the trigger is dropped, the same document stores fully: status 3, folio 17, and the
    // stamp row with the document's own PAC 3.
    seed("DROP TRIGGER refuse");
    cfdi::run::storeStamp(d, false);
    EXPECT_EQ(cell("SELECT CFDStatusID FROM docDocument WHERE DocumentID=152").toLong(), 3);
    EXPECT_EQ(cell("SELECT Folio FROM docDocument WHERE DocumentID=152").toText(), "17");
    EXPECT_EQ(cell("SELECT CFDIFolioFiscal FROM docDocumentCFD WHERE DocumentID=152").toText(), "0F1E2D3C-UUID");
    EXPECT_EQ(cell("SELECT PAC FROM docDocumentCFD WHERE DocumentID=152").toLong(), 3);
}

// A UUID the host holds for another document of the kind is not stored again: each layout's
// stamp table is asked, the document's own row does not count.
TEST_F(SaveTest, AStampAnotherDocumentHoldsIsNotStored) {
    struct Case {
        Layout layout;
        std::int32_t type;
        const char* seed;
        const char* uuidOfDocument2;
    };
    // The cases cover invoices and honorary notes in the older layout and documents in the newer
    // one. Each case ends with the query that reads document 2's UUID after the refused store.
    const Case cases[] = {
        {Layout::ZVK9, 5,
         "INSERT INTO tvInvoices (InvoiceID) VALUES (1), (2);"
         "INSERT INTO tvInvoicesCFD (InvoiceID, CFDIFolioFiscal) VALUES (1, '0F1E2D3C-UUID');",
         "SELECT CFDIFolioFiscal FROM tvInvoicesCFD WHERE InvoiceID=2"},
        {Layout::ZVK9, 8,
         "INSERT INTO tvHonoraryNotes (HonoraryNoteID) VALUES (1), (2);"
         "INSERT INTO tvHonoraryNotesCFD (HonoraryNoteID, CFDIFolioFiscal) VALUES (1, '0F1E2D3C-UUID');",
         "SELECT CFDIFolioFiscal FROM tvHonoraryNotesCFD WHERE HonoraryNoteID=2"},
        {Layout::QN, 5,
         "INSERT INTO docDocument (DocumentID) VALUES (1), (2);"
         "INSERT INTO docDocumentCFD (DocumentID, CFDIFolioFiscal) VALUES (1, '0F1E2D3C-UUID');",
         "SELECT CFDIFolioFiscal FROM docDocumentCFD WHERE DocumentID=2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.uuidOfDocument2);
        useLayout(c.layout);
        // Document 1 already holds the UUID that stamped() gives every document, so storing it for
        // document 2 must be refused.
        seed(c.seed);
        try {
            auto second = stamped(2, c.type);
            cfdi::run::storeStamp(second, false);
            ADD_FAILURE() << "stored";
        } catch (const cfdi::model::StampOfAnotherDocument& refused) {
            EXPECT_NE(refused.description().find("que ya tiene el documento 1"), std::string::npos)
                << refused.description();
        }
        const Variant uuid = cell(c.uuidOfDocument2);
        // Document 2's UUID must be null or empty, because whatever the store wrote before
        // refusing was rolled back.
        EXPECT_TRUE(uuid.isNull() || uuid.isEmpty()) << "rolled back";
        // Its own row holding it already is no other document's.
        auto first = stamped(1, c.type);
        // Storing the same UUID for document 1 must not throw, because its own row does not count
        // against it.
        cfdi::run::storeStamp(first, false);
    }
}

// The store takes the host's write lock before it reads anything: another desk's write
// transaction is waited for (the connection's bounded wait), and what that desk committed is
// seen. A document it stamped meanwhile keeps that stamp and number; a document it did not
// stamp gets the next number after the one that desk took.
TEST_F(SaveTest, TheStoreWaitsForAnotherDeskAndSeesWhatItStored) {
    struct Case {
        const char* name;
        const char* otherDesk;  // what the other desk commits while it holds the write lock
        bool stampedMeanwhile;
    };
    // In the first case the other desk gives invoice 2 the number A1. In the second case it stamps
    // invoice 1 itself with its own UUID.
    const Case cases[] = {
        {"another invoice numbered", "UPDATE tvInvoices SET InvoiceNumber='1', SeriesInvoiceNumber='A' WHERE InvoiceID=2",
         false},
        {"this invoice stamped", "UPDATE tvInvoices SET CFDStatusID=3, InvoiceNumber='1', SeriesInvoiceNumber='A' "
                                 "WHERE InvoiceID=1; INSERT INTO tvInvoicesCFD (InvoiceID, CFDIFolioFiscal) "
                                 "VALUES (1, 'AAAAAAAA-OTRA-ESTACION')",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        useLayout(Layout::ZVK9);
        cfdi::hostContext().documentTypeId = 5;
        seed("INSERT INTO tvInvoices (InvoiceID) VALUES (1), (2)");
        // A second connection to the same file plays the other desk. BEGIN IMMEDIATE takes
        // SQLite's write lock at once, so the store has to wait for it.
        auto otherDesk = db::Connection::openFile(database->path());
        otherDesk->executeScript("BEGIN IMMEDIATE;");
        otherDesk->executeScript(c.otherDesk);
        // The other desk commits after 1.5 seconds. The store must block until then instead of
        // failing, which relies on the connection's bounded wait being longer than that.
        std::thread commitLater([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            otherDesk->executeScript("COMMIT;");
        });
        auto d = stamped(1, 5);
        // The folio is cleared so that the store picks the number itself. The expected number is
        // 2, the one after the other desk's 1.
        d.Folio.clear();
        std::string refusal;
        try {
            cfdi::run::storeStamp(d, true);
        } catch (const cfdi::model::StampedMeanwhile& meanwhile) {
            refusal = meanwhile.description();
        } catch (const std::exception& other) {
            ADD_FAILURE() << automation::describeFailure(other);
        }
        // The thread uses otherDesk, so it is joined before the connection is closed.
        commitLater.join();
        otherDesk->close();
        // When the other desk stamped invoice 1, the refusal names both UUIDs, the other desk's
        // stamp stays, and only one invoice carries a number.
        if (c.stampedMeanwhile) {
            EXPECT_NE(refusal.find("UUID AAAAAAAA-OTRA-ESTACION"), std::string::npos) << refusal;
            EXPECT_NE(refusal.find("UUID 0F1E2D3C-UUID"), std::string::npos) << refusal;
            EXPECT_EQ(cell("SELECT CFDIFolioFiscal FROM tvInvoicesCFD WHERE InvoiceID=1").toText(),
                      "AAAAAAAA-OTRA-ESTACION");
            EXPECT_EQ(cell("SELECT InvoiceNumber FROM tvInvoices WHERE InvoiceID=1").textOr(""), "1");
            EXPECT_EQ(cell("SELECT COUNT(*) FROM tvInvoices WHERE InvoiceNumber IS NOT NULL").toLong(), 1)
                << "no second number";
        } else {
            // Otherwise there is no refusal, and the document object itself carries the chosen
            // folio "2".
            EXPECT_EQ(refusal, "");
            EXPECT_EQ(d.Folio, "2");
            EXPECT_EQ(cell("SELECT InvoiceNumber FROM tvInvoices WHERE InvoiceID=1").textOr(""), "2");
            EXPECT_EQ(cell("SELECT CFDIFolioFiscal FROM tvInvoicesCFD WHERE InvoiceID=1").toText(), "0F1E2D3C-UUID");
        }
    }
}

// Id 152 is below the range offset, so it is used unchanged. No docDocument row exists: the stamp
// row is still written, no document or display-number row is added, and nothing is shown.
TEST_F(SaveTest, IdBelowTheRangeOffsetAndMissingHostRow) {
    useLayout(Layout::QN);
    setParameter("CFDDocumentIDRange", "3");
    auto d = stamped(152, 5);  // smaller than the offset: the key stays 152
    cfdi::run::saveDocument(d);
    EXPECT_TRUE(shown().empty());
    EXPECT_EQ(cell("SELECT COUNT(*) FROM docDocument").toLong(), 0);
    EXPECT_EQ(cell("SELECT CFDSello FROM docDocumentCFD WHERE DocumentID=152").toText(), "sello");
    EXPECT_EQ(cell("SELECT COUNT(*) FROM docDocumentFlat").toLong(), 0);
}

// The seeded stamp table carries an extra InvoiceID column with its own index. The save must still
// succeed and store the sello.
TEST_F(SaveTest, CreditNoteStampTableLosesItsObsoleteInvoiceKeyFirst) {
    useLayout(Layout::ZVK9);
    seed("ALTER TABLE tvCreditNotesCFD ADD COLUMN InvoiceID INTEGER;"
         "CREATE INDEX InvoiceID ON tvCreditNotesCFD (InvoiceID);"
         "INSERT INTO tvCreditNotes (CreditNoteID) VALUES (6)");
    cfdi::run::saveDocument(stamped(6, 6));
    // On failure the first message's text is printed; the ternary avoids indexing an empty list.
    EXPECT_TRUE(shown().empty()) << (shown().empty() ? "" : shown()[0].text);
    EXPECT_EQ(cell("SELECT CFDSello FROM tvCreditNotesCFD WHERE CreditNoteID=6").toText(), "sello");
}

// A failure of this desk writes its own status and text, and only over the row as this desk found
// it: a stamp, number or failure another desk stored meanwhile stays as it is.
TEST_F(SaveTest, AFailureWritesOnlyItsStatusAndOnlyOverTheRowAsFound) {
    struct Case {
        const char* name;
        const char* row;  // the document's row when the failure is saved
        // The found row is the row as this desk read it. saveFailure writes only when the row
        // still matches it.
        cfdi::run::FoundRow found;
        bool cancelling;
        bool written;
        const char* status;  // the row afterwards: CFDStatusID|CFDStatusError|CFDStatusCancelledID|CFDStatusCancelledError|InvoiceNumber|DocumentCFDID
    };
    // In the first case the row still shows status 0, so it becomes -1 with "no llegó",
    // DocumentCFDID goes from 0 to 7001, and folio 17 stays. In the second case the row now shows
    // 3 and 9001, so nothing changes and saveFailure returns false.
    const Case cases[] = {
        {"a stamp failure over the row as found", "0, NULL, 0, NULL, 'A', '17', 0", {true, 0, 0}, false, true,
         "-1|no llegó|0||17|7001"},
        {"another desk stamped meanwhile", "3, NULL, 0, NULL, 'A', '18', 9001", {true, 0, 0}, false, false,
         "3||0||18|9001"},
        {"another desk failed meanwhile", "-1, 'su error', 0, NULL, 'A', NULL, 0", {true, 0, 0}, false, false,
         "-1|su error|0|||0"},
        {"a cancellation failure over the row as found", "3, NULL, 0, NULL, 'A', '17', 9001", {true, 3, 0}, true, true,
         "3||-1|no llegó|17|9001"},
        {"another desk cancelled meanwhile", "3, NULL, 3, NULL, 'A', '17', 9001", {true, 3, 0}, true, false,
         "3||3||17|9001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        useLayout(Layout::ZVK9);
        seed(std::string("INSERT INTO tvInvoices (InvoiceID, CFDStatusID, CFDStatusError, CFDStatusCancelledID, "
                         "CFDStatusCancelledError, SeriesInvoiceNumber, InvoiceNumber, DocumentCFDID) VALUES (45, ") +
             c.row + ")");
        cfdi::model::Document d;
        d.DocumentID = 45;
        d.DocumentTypeID = 5;
        d.DocumentCFDID = 7001;
        // The statuses mark which step failed: -1 in CFDStatusID for a stamp failure, or 3 with -1
        // in CFDStatusCancelledID for a cancellation failure.
        d.CFDStatusID = c.cancelling ? 3 : -1;
        d.CFDStatusCancelledID = c.cancelling ? -1 : 0;
        d.RespuestaError = "no llegó";
        // saveFailure returns whether it wrote the row.
        EXPECT_EQ(cfdi::run::saveFailure(d, c.found), c.written);
        EXPECT_TRUE(shown().empty());
        // Joins the six columns with '|' and turns NULLs into empty text, so a single comparison
        // covers the whole row.
        const std::string row =
            cell("SELECT CFDStatusID || '|' || IFNULL(CFDStatusError, '') || '|' || CFDStatusCancelledID || '|' || "
                 "IFNULL(CFDStatusCancelledError, '') || '|' || IFNULL(InvoiceNumber, '') || '|' || DocumentCFDID "
                 "FROM tvInvoices WHERE InvoiceID=45")
                .toText();
        EXPECT_EQ(row, c.status);
        EXPECT_EQ(cell("SELECT COUNT(*) FROM tvInvoicesCFD").toLong(), 0) << "no stamp row for a failure";
    }
}

// Type 4 has no tables in this layout. The save does not throw; it shows one message titled
// "Guardando documento".
TEST_F(SaveTest, FailureIsShownAndSaveReturns) {
    useLayout(Layout::ZVK9);
    cfdi::run::saveDocument(stamped(1, 4));  // a kind without tables
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_EQ(shown()[0].title, "Guardando documento");
}

}  // namespace
