// ProcessCFD: which selected documents are checked and queued, which are pulled back, which
// are uploaded, and how the run ends.
#include "tests/cfd/cfd_fixture.h"

#include "platform/config/config.h"
#include "platform/ui/ui.h"

namespace cfdtest {
namespace {

using automation::Variant;

// Adds three readers over the shared fixture: one host invoice column, the server's
// CFDForceProcess value, and the number of rows in the server's docDocumentCFD. Runs that must
// send nothing are checked by expecting that row count to stay at 1, which is where each test
// starts.
class SubmissionRun : public CfdTest {
protected:
    Variant invoice(std::int32_t id, const std::string& column) { return host("tvInvoices", "InvoiceID", id, column); }
    // The value is read back as text: the tests expect "1" after a run that uploaded at least one
    // document and "0" when nothing went up.
    Variant forceProcess() { return serverValue("SELECT Value FROM engParameter WHERE Key='CFDForceProcess'"); }
    // Counts every document row on the server, whatever its company or type, so any stray insert
    // by a run shows up here.
    long serverRows() { return serverCount("SELECT count(*) FROM docDocumentCFD"); }
};

// The selection has spaces on both sides of a comma, so the run has to trim each id before using
// it. 8001 and 8002 are new and end as handed over (2) on both sides; 8005 is already handed over
// and comes back issued.
TEST_F(SubmissionRun, SelectedInvoicesAreCheckedQueuedUploadedAndPulledBack) {
    processCFD(InvoicesModule, "8001, 8002 ,8005");
    EXPECT_TRUE(ui->messages().empty()) << boxes().front();
    EXPECT_EQ(invoice(8001, "CFDStatusID"), Variant(std::int16_t{2}));
    EXPECT_EQ(invoice(8002, "CFDStatusID"), Variant(std::int16_t{2}));
    EXPECT_EQ(serverRow(Invoice, 8001, "CFDStatusID"), Variant(std::int16_t{2}));
    EXPECT_EQ(serverRow(Invoice, 8002, "CFDStatusID"), Variant(std::int16_t{2}));
    // The host stores this client's VAT with dashes (see the later test that expects
    // "CNO-850101-AB1" when no check ran); the check rewrites it, and the server row carries the
    // rewritten value.
    EXPECT_EQ(serverRow(Invoice, 8001, "OfficialNumber1"), Variant("CNO850101AB1"));
    EXPECT_EQ(host("tvClients", "ClientID", 8601, "VAT"), Variant("CNO850101AB1"));  // repaired by the check
    // 8005 was pending: its outcome came back, with its files.
    EXPECT_EQ(invoice(8005, "CFDStatusID"), Variant(std::int16_t{3}));
    EXPECT_EQ(invoice(8005, "InvoiceNumber"), Variant("205"));
    // Exactly one stamp detail row: the pull-back inserts it once and does not duplicate it.
    EXPECT_EQ(scalar("SELECT count(*) FROM tvInvoicesCFD WHERE InvoiceID=8005"), Variant(1));
    EXPECT_EQ(forceProcess(), Variant("1"));
    // A completed run asks the host to refresh its list, and the busy pointer is set once and
    // cleared once, in that order.
    EXPECT_TRUE(refreshGrid());
    EXPECT_EQ(ui->busyPointerHistory(), (std::vector<bool>{true, false}));
}

// Each kind of document is taken from the list of its own module; fee receipts go under their own
// type.
TEST_F(SubmissionRun, FeeReceiptsAndNotesFromTheirLists) {
    processCFD(FeeReceiptsModule, "8201");
    EXPECT_EQ(serverRow(FeeReceipt, 8201, "CFDStatusID"), Variant(std::int16_t{2}));
    // Credit and charge notes together: each goes under its own kind, whichever list and order.
    for (const std::int32_t module : {ChargeNotesModule, CreditNotesModule}) {
        // Resets host and server, so the second module's run does not find the rows the first one
        // made.
        fresh();
        // The ids come in reverse order, and the same two ids are run from each notes module in
        // turn.
        processCFD(module, "8102, 8101");
        EXPECT_TRUE(ui->messages().empty()) << boxes().front();
        // Each note's row carries the type of the note itself, not the type of the module it was
        // selected from.
        expectServerRow(CreditNote, 8101, {{"DocumentType", "Nota de Credito"}, {"CFDStatusID", 2}});
        expectServerRow(ChargeNote, 8102, {{"DocumentType", "Nota de Cargo"}, {"CFDStatusID", 2}});
        // Exactly two rows: neither note is written twice, whichever module ran.
        EXPECT_EQ(serverCount("SELECT count(*) FROM docDocumentCFD WHERE DocumentID IN (8101, 8102)"), 2);
        EXPECT_EQ(host("tvCreditNotes", "CreditNoteID", 8102, "CFDStatusID"), Variant(std::int16_t{2}));
    }
}

// The server already holds the charge note as type 7 and issued (3). Its cancellation has to land
// on that row, while the new credit note 8101 gets a row of its own.
TEST_F(SubmissionRun, ChargeNoteIsCancelledOnItsOwnRowFromAMixedRun) {
    // The charge note was issued as type 7; now cancelled, with a new credit note beside it.
    serverSql("INSERT INTO docDocumentCFD (BusinessEntityID, DocumentID, DocumentTypeID, CFDStatusID, "
              "CFDStatusCancelledID) VALUES (7, 8102, 7, 3, 0)");
    // The host has the charge note done and marked Canceled, with its own seal, so the run treats
    // it as a cancellation, not a new issue.
    seed("UPDATE tvCreditNotes SET CFDStatusID=3, CFDStatusCancelledID=0, Canceled=1, CFDSello='sello' "
         "WHERE CreditNoteID=8102");
    ui->queue("Yes");  // 8101 is older than the first done note
    processCFD(CreditNotesModule, "8101, 8102");
    // The confirmation question is the only message of the run.
    EXPECT_EQ(ui->messages().size(), 1u) << boxes().back();
    expectServerRow(ChargeNote, 8102, {{"CFDStatusID", 3}, {"CFDStatusCancelledID", 2}});
    EXPECT_EQ(host("tvCreditNotes", "CreditNoteID", 8102, "CFDStatusCancelledID"), Variant(std::int16_t{2}));
    expectServerRow(CreditNote, 8101, {{"CFDStatusID", 2}});
    // Still one row for 8102: the cancellation updated the type 7 row and did not add one under
    // the credit-note type.
    EXPECT_EQ(serverCount("SELECT count(*) FROM docDocumentCFD WHERE DocumentID=8102"), 1);
}

// Each case gives a module, the raw selection text and the one box expected, written as "title |
// text". Both the doubled comma and the text with SQL in it fail the same rule: the selection must
// be whole numbers separated by commas. Module 77 has no entry in engModules.
TEST_F(SubmissionRun, SelectionAndModuleChecks) {
    const struct {
        std::int32_t module;
        const char* allIds;
        const char* box;
    } cases[] = {
        {InvoicesModule, "", "Facturación electrónica | Tiene que seleccionar una factura en la lista"},
        {InvoicesModule, "8001,,8002",
         "Facturación electrónica | La selección de registros no es válida: \"8001,,8002\". Debe ser una lista de "
         "números enteros separados por comas."},
        {InvoicesModule, "8001) OR (1=1",
         "Facturación electrónica | La selección de registros no es válida: \"8001) OR (1=1\". Debe ser una lista de "
         "números enteros separados por comas."},
        {77, "8001",
         "Orrick | Tiene que especificar el nombre de la tabla y del llave primaria para el ModuleID 77 en la tabla "
         "engModules"},
    };
    for (const auto& c : cases) {
        fresh();
        // Every case must stop before anything happens: 8001 stays unsent, no server row is added,
        // the list is not refreshed and the pointer is not left busy.
        processCFD(c.module, c.allIds);
        EXPECT_EQ(boxes(), std::vector<std::string>{c.box});
        EXPECT_TRUE(invoice(8001, "CFDStatusID").isNull());
        EXPECT_EQ(serverRows(), 1);
        EXPECT_FALSE(refreshGrid());
        EXPECT_FALSE(ui::busyPointer());
    }
}

// Without the BusinessEntityID parameter the run stops first, before checking, queueing, pulling
// back or uploading anything.
TEST_F(SubmissionRun, CompanyNotRegisteredStopsTheRunBeforeAnything) {
    seed("DELETE FROM engParameters WHERE Key='BusinessEntityID'");
    processCFD(InvoicesModule, "8001, 8005");
    EXPECT_EQ(boxes(), std::vector<std::string>{"Facturación electrónica | Falta dar de alta la empresa en el "
                                                "servidor de facturación electrónica"});
    EXPECT_EQ(serverRows(), 1);
    EXPECT_TRUE(invoice(8001, "CFDStatusID").isNull());
    EXPECT_EQ(invoice(8005, "CFDStatusID"), Variant(std::int16_t{2}));  // nothing pulled back either
    EXPECT_EQ(host("tvClients", "ClientID", 8601, "VAT"), Variant("CNO-850101-AB1"));  // nor checked
    // "0": nothing was uploaded.
    EXPECT_EQ(forceProcess(), Variant("0"));
    EXPECT_FALSE(refreshGrid());
    EXPECT_FALSE(ui::busyPointer());
}

// 8002 is deleted. 8004 has a negative item total, which a later test clears by setting Total=1.
// Only that refusal is shown, and none of the three documents gets a status.
TEST_F(SubmissionRun, SalesNotesDeletedAndRefusedDocumentsAreNotSent) {
    seed("UPDATE tvInvoices SET Deleted=1 WHERE InvoiceID=8002");
    processCFD(InvoicesModule, "8002, 8003, 8004");
    EXPECT_EQ(boxes(),
              std::vector<std::string>{"Error | El SAT no permite montos negativos en el detalle del comprobante"});
    EXPECT_EQ(serverRows(), 1);
    for (std::int32_t id : {8002, 8003, 8004}) EXPECT_TRUE(invoice(id, "CFDStatusID").isNull()) << id;
    EXPECT_EQ(forceProcess(), Variant("0"));  // nothing uploaded
    // The list is still refreshed, even though nothing was sent.
    EXPECT_TRUE(refreshGrid());
}

// Dropping the validation view makes the check fail with an error. The failure is shown once, and
// 8001 is neither queued nor written to the server.
TEST_F(SubmissionRun, CheckThatCouldNotBeCompletedDoesNotQueueTheDocument) {
    conn->execute("DROP VIEW [Q-CFD Validation Invoices]");
    processCFD(InvoicesModule, "8001");
    ASSERT_EQ(ui->messages().size(), 1u);
    EXPECT_EQ(ui->messages()[0].title, "Orrick");
    EXPECT_TRUE(invoice(8001, "CFDStatusID").isNull());
    EXPECT_EQ(serverRows(), 1);
}

// A done document still goes through the check (the client's VAT is rewritten), but it keeps 3/0
// and no server row is added for it.
TEST_F(SubmissionRun, DoneDocumentIsCheckedAgainButNotSent) {
    seed("UPDATE tvInvoices SET CFDStatusID=3, CFDStatusCancelledID=0 WHERE InvoiceID=8001");
    processCFD(InvoicesModule, "8001");
    EXPECT_EQ(host("tvClients", "ClientID", 8601, "VAT"), Variant("CNO850101AB1"));
    EXPECT_EQ(invoice(8001, "CFDStatusID"), Variant(std::int16_t{3}));
    EXPECT_EQ(invoice(8001, "CFDStatusCancelledID"), Variant(std::int16_t{0}));
    EXPECT_EQ(serverRows(), 1);
}

TEST_F(SubmissionRun, DoneDocumentMarkedCanceledIsQueuedForCancellation) {
    // An earlier cancellation status of NULL, 0 or -1 makes no difference: a done document marked
    // Canceled is queued for cancellation (2) on both sides. 8005 already has a server row to
    // carry it.
    for (const char* cancel : {"NULL", "0", "-1"}) {
        fresh();
        seed(std::string("UPDATE tvInvoices SET CFDStatusID=3, Canceled=1, CFDStatusCancelledID=") + cancel +
             " WHERE InvoiceID=8005");
        processCFD(InvoicesModule, "8005");
        EXPECT_TRUE(ui->messages().empty()) << cancel << ": " << boxes().front();
        EXPECT_EQ(invoice(8005, "CFDStatusID"), Variant(std::int16_t{3})) << cancel;
        EXPECT_EQ(invoice(8005, "CFDStatusCancelledID"), Variant(std::int16_t{2})) << cancel;
        EXPECT_EQ(serverRow(Invoice, 8005, "CFDStatusCancelledID"), Variant(std::int16_t{2})) << cancel;
    }
}

// 8001 and 8002 use series Z, which is not registered. 8004's series is a single blank, and its
// negative item is cleared so that only the series rule is at stake.
TEST_F(SubmissionRun, UnregisteredSeriesIsSaidOnceAndItsDocumentsSkipped) {
    seed("UPDATE tvInvoices SET SeriesInvoiceNumber='Z' WHERE InvoiceID IN (8001, 8002);"
         "UPDATE tvInvoices SET SeriesInvoiceNumber=' ' WHERE InvoiceID=8004;"
         "UPDATE tvInvoicesItems SET Total=1 WHERE InvoiceID=8004");
    processCFD(InvoicesModule, "8001, 8002, 8004");
    // One box for the run, not one for each document with the unregistered series.
    EXPECT_EQ(boxes(), std::vector<std::string>{"CFD | No se procesaran los documentos si la serie no esta dada de alta "
                                                "en opciones"});
    EXPECT_TRUE(invoice(8001, "CFDStatusID").isNull());
    EXPECT_TRUE(invoice(8002, "CFDStatusID").isNull());
    EXPECT_EQ(invoice(8004, "CFDStatusID"), Variant(std::int16_t{2}));  // a blank series is no series
}

// The doubled quote is SQL escaping, so both the registered series and the invoice's series are
// stored as O'B. The run's lookup must match that value without breaking its own query.
TEST_F(SubmissionRun, SeriesWithAQuoteIsLookedUpSafely) {
    seed("INSERT INTO engCFD (DocumentType, Serie) VALUES (33, 'O''B');"
         "UPDATE tvInvoices SET SeriesInvoiceNumber='O''B' WHERE InvoiceID=8001");
    processCFD(InvoicesModule, "8001");
    EXPECT_TRUE(ui->messages().empty()) << boxes().front();
    EXPECT_EQ(invoice(8001, "CFDStatusID"), Variant(std::int16_t{2}));
}

// 8001 was never sent and is marked Canceled. It is settled locally as cancelled (3) with no
// server row, while 8002 in the same run is queued as usual.
TEST_F(SubmissionRun, UnsentInvoiceMarkedCanceledIsNeverIssued) {
    seed("UPDATE tvInvoices SET Canceled=1, \"Sub Total\"=1 WHERE InvoiceID=8001");
    processCFD(InvoicesModule, "8001, 8002");
    EXPECT_TRUE(ui->messages().empty()) << boxes().front();
    EXPECT_TRUE(serverRow(Invoice, 8001, "DocumentCFDID").isNull());
    EXPECT_TRUE(invoice(8001, "CFDStatusID").isNull());
    EXPECT_EQ(invoice(8001, "CFDStatusCancelledID"), Variant(std::int16_t{3}));
    EXPECT_EQ(invoice(8001, "Sub Total"), Variant(1.0));  // not checked, so not repaired
    EXPECT_EQ(invoice(8002, "CFDStatusID"), Variant(std::int16_t{2}));
    // Selected again, it stays as it is.
    processCFD(InvoicesModule, "8001");
    // A second run leaves it alone: still no server row, and its cancelled status stays 3.
    EXPECT_TRUE(serverRow(Invoice, 8001, "DocumentCFDID").isNull());
    EXPECT_EQ(invoice(8001, "CFDStatusCancelledID"), Variant(std::int16_t{3}));
}

// In one run, 8005 is pulled back as issued (3) and its cancellation is queued (2). The pull-back
// must not overwrite the queued cancellation, and the upload sets the force flag.
TEST_F(SubmissionRun, CancellationQueuedInARunSurvivesItsPullBack) {
    // 8005 was handed over and the server has issued it since; the user has cancelled it.
    seed("UPDATE tvInvoices SET Canceled=1 WHERE InvoiceID=8005");
    processCFD(InvoicesModule, "8005");
    EXPECT_TRUE(ui->messages().empty()) << boxes().front();
    EXPECT_EQ(invoice(8005, "CFDStatusID"), Variant(std::int16_t{3}));
    EXPECT_EQ(invoice(8005, "CFDStatusCancelledID"), Variant(std::int16_t{2}));
    expectServerRow(Invoice, 8005, {{"CFDStatusID", 3}, {"CFDStatusCancelledID", 2}});
    EXPECT_EQ(forceProcess(), Variant("1"));
}

// Because 8002 is done, any document with a lower id asks for confirmation first. Answering "No"
// leaves 8001 untouched; answering "Yes" on the next run queues it.
TEST_F(SubmissionRun, DocumentOlderThanTheFirstDoneOneNeedsConfirmation) {
    seed("UPDATE tvInvoices SET CFDStatusID=3, CFDStatusCancelledID=0 WHERE InvoiceID=8002");
    ui->queue("No");
    processCFD(InvoicesModule, "8001");
    ASSERT_EQ(ui->messages().size(), 1u);
    EXPECT_EQ(ui->messages()[0].text,
              "El documento ID8001 es anterior al envio del primer CFD. Esta seguro de querer procesarlo?");
    EXPECT_EQ(ui->messages()[0].buttons, ui::Buttons::YesNo);
    EXPECT_EQ(ui->messages()[0].icon, ui::Icon::Question);
    EXPECT_EQ(ui->messages()[0].title, "Orrick");
    EXPECT_TRUE(invoice(8001, "CFDStatusID").isNull());
    ui->queue("Yes");
    processCFD(InvoicesModule, "8001");
    EXPECT_EQ(invoice(8001, "CFDStatusID"), Variant(std::int16_t{2}));
}

// 8002 was left queued (1) by an earlier run. A run that selects only 8001 uploads it too, and
// both sides end at 2.
TEST_F(SubmissionRun, DocumentsLeftQueuedAreUploadedByAnyLaterRun) {
    seed("UPDATE tvInvoices SET CFDStatusID=1 WHERE InvoiceID=8002");
    processCFD(InvoicesModule, "8001");
    EXPECT_EQ(serverRow(Invoice, 8002, "CFDStatusID"), Variant(std::int16_t{2}));
    EXPECT_EQ(invoice(8002, "CFDStatusID"), Variant(std::int16_t{2}));
}

// A server that cannot be opened stops the run before anything is checked or queued: one box
// names the server, and every document stays as it was.
TEST_F(SubmissionRun, ServerThatCannotBeOpenedStopsTheRunWithOneMessage) {
    // The database path lies in a folder that does not exist, so the server cannot be opened.
    const std::string missing = (server->folder() / "no-such-folder" / "server.db").string();
    config::set("Orrick", "CFDServer1.DataSource", missing);
    // 8002 is set to -1 to show that a failed connection resets no status.
    seed("UPDATE tvInvoices SET CFDStatusID=-1 WHERE InvoiceID=8002");
    processCFD(InvoicesModule, "8001, 8002");
    const auto shown = boxes();
    ASSERT_EQ(shown.size(), 1u);
    // The box must start with the title, the fixed text and the path. rfind(..., 0) == 0 is a
    // starts-with test, because whatever follows ": " is the connection's own error and is not
    // compared.
    EXPECT_EQ(shown[0].rfind("Conexión al servidor de CFD | No se pudo conectar con el servidor de facturación "
                             "electrónica " + missing + ": ",
                             0),
              0u)
        << shown[0];
    EXPECT_TRUE(invoice(8001, "CFDStatusID").isNull());
    EXPECT_EQ(invoice(8002, "CFDStatusID"), Variant(std::int16_t{-1}));
    EXPECT_EQ(scalar("SELECT VAT FROM tvClients WHERE ClientID=8601"), Variant("CNO-850101-AB1"));  // not checked
    EXPECT_EQ(forceProcess(), Variant("0"));
    EXPECT_FALSE(refreshGrid());
    EXPECT_FALSE(ui::busyPointer());

    // The server is back: the next run reaches it.
    config::set("Orrick", "CFDServer1.DataSource", server->path());
    processCFD(InvoicesModule, "8001, 8002");
    // Messages add up across runs, so a count still at one means the second run added no box.
    EXPECT_EQ(boxes().size(), 1u);
    EXPECT_EQ(invoice(8001, "CFDStatusID"), Variant(std::int16_t{2}));
    EXPECT_EQ(forceProcess(), Variant("1"));
}

// A cancellation the server cannot take (it has no row of the document) is told once, with
// what the user can do; the document is not left queued, so that later runs of other documents
// say nothing of it.
TEST_F(SubmissionRun, CancellationWithoutServerRowIsToldOnceAndNotLeftQueued) {
    // 8001 is done and marked Canceled, but the server has no row for it, so the cancellation has
    // nowhere to go.
    seed("UPDATE tvInvoices SET CFDStatusID=3, CFDStatusCancelledID=NULL, Canceled=1 WHERE InvoiceID=8001");
    processCFD(InvoicesModule, "8001");
    ASSERT_EQ(ui->messages().size(), 1u);
    EXPECT_NE(ui->messages()[0].text.find("no se puede enviar su cancelación. Si se emitió por otro medio"),
              std::string::npos)
        << ui->messages()[0].text;
    EXPECT_TRUE(invoice(8001, "CFDStatusCancelledID").isNull());  // as before the run
    EXPECT_EQ(invoice(8001, "CFDStatusID"), Variant(std::int16_t{3}));

    // Running another document adds no message about 8001, because it was never left queued.
    processCFD(InvoicesModule, "8002");
    EXPECT_EQ(ui->messages().size(), 1u) << boxes().back();
    EXPECT_TRUE(invoice(8001, "CFDStatusCancelledID").isNull());
}

// A cancellation left queued (by an earlier run that ended before its upload) is no longer
// wanted once the user clears the document's Canceled mark.
TEST_F(SubmissionRun, ClearingCanceledTakesTheDocumentOutOfTheQueue) {
    // The server row of 8005 has no cancellation (0), while the host still holds one queued (1)
    // although Canceled has been cleared.
    serverSql("UPDATE docDocumentCFD SET CFDStatusCancelledID=0 WHERE DocumentID=8005");
    seed("UPDATE tvInvoices SET CFDStatusID=3, CFDStatusCancelledID=1, Canceled=0 WHERE InvoiceID=8005");
    ui->queue("Yes");  // 8002 is older than the first done invoice
    // The run handles documents left queued as well as the selected 8002, and puts 8005's
    // cancelled status back to 0.
    processCFD(InvoicesModule, "8002");
    EXPECT_EQ(ui->messages().size(), 1u) << boxes().back();
    EXPECT_EQ(invoice(8005, "CFDStatusCancelledID"), Variant(std::int16_t{0}));
    // The server row keeps its SubTotal of 100, so the row was left as it was and not replaced.
    expectServerRow(Invoice, 8005, {{"CFDStatusID", 3}, {"CFDStatusCancelledID", 0}, {"SubTotal", 100}});
}

// Refused by the server and then cancelled by the user: never issued, and cancelled on both
// sides once; later runs find nothing left to do with it.
TEST_F(SubmissionRun, RefusedDocumentThatIsCancelledIsSettledOnceOnBothSides) {
    // 8001 is handed over, refused on the server, then pulled back, so the host shows it as
    // refused (-1) before it is marked Canceled.
    processCFD(InvoicesModule, "8001");
    serverSql("UPDATE docDocumentCFD SET CFDStatusID=-1, CFDStatusError='RFC no registrado' WHERE DocumentID=8001");
    call("RefreshCFDStatusFromServer", {});
    ASSERT_EQ(invoice(8001, "CFDStatusID"), Variant(std::int16_t{-1}));

    seed("UPDATE tvInvoices SET Canceled=1 WHERE InvoiceID=8001");
    // Two runs in a row. Records are cleared before each, so each run shows only its own
    // confirmation question, and both leave the same -1/3 on each side.
    for (int run = 0; run < 2; ++run) {
        ui->clearRecords();
        ui->queue("Yes");  // 8001 is older than 8005, done since the pull-back
        processCFD(InvoicesModule, "8001");
        EXPECT_EQ(ui->messages().size(), 1u) << run << ": " << boxes().back();
        EXPECT_EQ(invoice(8001, "CFDStatusID"), Variant(std::int16_t{-1})) << run;
        EXPECT_EQ(invoice(8001, "CFDStatusCancelledID"), Variant(std::int16_t{3})) << run;
        expectServerRow(Invoice, 8001, {{"CFDStatusID", -1}, {"CFDStatusCancelledID", 3}});
    }
    EXPECT_EQ(forceProcess(), Variant("1"));  // from the first upload only
    // The flag is reset by hand, and a third run leaves it at "0": the settled document is not
    // uploaded again.
    serverSql("UPDATE engParameter SET Value='0'");
    ui->queue("Yes");
    processCFD(InvoicesModule, "8001");
    EXPECT_EQ(forceProcess(), Variant("0"));
}

// Module 77 is registered to point at the clients table, whose rows are not CFD documents. The run
// ends with an e-invoicing box, without refreshing the list and with the pointer not busy.
TEST_F(SubmissionRun, ListThatHoldsNoCFDDocumentsEndsTheRun) {
    seed("INSERT INTO engModules (ModuleID, ModuleName, TableName, FieldName) VALUES (77, 'Clientes', 'tvClients', "
         "'ClientID')");
    processCFD(77, "8601");
    ASSERT_FALSE(ui->messages().empty());
    EXPECT_EQ(ui->messages().back().title, "Facturación electrónica");
    EXPECT_FALSE(refreshGrid());
    EXPECT_FALSE(ui::busyPointer());
}

}  // namespace
}  // namespace cfdtest
