// SendCFD: when a document goes, the two-phase hand-over on the server row, cancellations and
// the error path that puts the host document back in line.
#include "tests/cfd/cfd_fixture.h"

#include "core/thread_state.h"
#include "platform/config/config.h"
#include "platform/ui/ui.h"

namespace cfdtest {
namespace {

using automation::Variant;

class HandOver : public CfdTest {
protected:
    Variant invoice(std::int32_t id, const std::string& column) { return host("tvInvoices", "InvoiceID", id, column); }
    Variant forceProcess() { return serverValue("SELECT Value FROM engParameter WHERE Key='CFDForceProcess'"); }
    void send(std::int32_t id, bool force = false) {
        main->put("ModuleID", InvoicesModule);
        call("SendCFD", {Variant(Invoice), Variant(id), Variant(force)});
    }
};

TEST_F(HandOver, ServerRowStaysBeingWrittenUntilItsLastLineIsStored) {
    // What the issuing process would see at each line row stored (a new row is stored by an
    // update of the row its AddNew inserted).
    serverSql(R"(
        CREATE TABLE SeenAtLine (Status INT, Lines INT);
        CREATE TRIGGER SeeLine AFTER UPDATE ON docDocumentCFDItem BEGIN
            INSERT INTO SeenAtLine SELECT d.CFDStatusID, (SELECT count(*) FROM docDocumentCFDItem i
                                                         WHERE i.DocumentCFDID = d.DocumentCFDID)
            FROM docDocumentCFD d WHERE d.DocumentCFDID = NEW.DocumentCFDID;
        END;)");
    seed("UPDATE tvInvoices SET CFDStatusID=1, CFDStatusError='old error' WHERE InvoiceID=8001");
    send(8001);
    EXPECT_EQ(serverCount("SELECT count(*) FROM SeenAtLine"), 2);
    EXPECT_EQ(serverCount("SELECT count(*) FROM SeenAtLine WHERE Status=-2"), 2);
    EXPECT_EQ(serverRow(Invoice, 8001, "CFDStatusID"), Variant(std::int16_t{2}));
    EXPECT_EQ(invoice(8001, "CFDStatusID"), Variant(std::int16_t{2}));
    EXPECT_TRUE(invoice(8001, "CFDStatusError").isNull());
    EXPECT_EQ(forceProcess(), Variant("0"));
}

TEST_F(HandOver, FailureAmongTheLinesLeavesTheRowBeingWrittenAndTheDocumentQueuedAgainLater) {
    serverSql(R"(
        CREATE TRIGGER RefuseSecondLine BEFORE UPDATE ON docDocumentCFDItem
        WHEN (SELECT count(*) FROM docDocumentCFDItem WHERE DocumentCFDID = NEW.DocumentCFDID) >= 1
        BEGIN SELECT RAISE(ABORT, 'server refused the line'); END;)");
    seed("UPDATE tvInvoices SET CFDStatusID=1, Canceled=1, CFDStatusCancelledID=1 WHERE InvoiceID=8001");
    send(8001, true);

    ASSERT_EQ(ui->messages().size(), 1u);
    EXPECT_NE(ui->messages()[0].text.find("server refused the line"), std::string::npos);
    EXPECT_EQ(ui->messages()[0].title, "Orrick");
    EXPECT_EQ(serverRow(Invoice, 8001, "CFDStatusID"), Variant(std::int16_t{-2}));
    EXPECT_EQ(serverCount("SELECT count(*) FROM docDocumentCFDItem"), 1);
    EXPECT_EQ(invoice(8001, "CFDStatusID"), Variant(std::int16_t{0}));
    EXPECT_EQ(invoice(8001, "CFDStatusCancelledID"), Variant(std::int16_t{0}));
    EXPECT_EQ(forceProcess(), Variant("0"));  // not on the error path
    EXPECT_FALSE(ui::busyPointer());

    // The next upload completes the same row: no old or duplicate lines.
    serverSql("DROP TRIGGER RefuseSecondLine");
    seed("UPDATE tvInvoices SET CFDStatusID=1, CFDStatusCancelledID=NULL WHERE InvoiceID=8001");
    send(8001, true);
    EXPECT_EQ(serverCount("SELECT count(*) FROM docDocumentCFD"), 2);  // 8005's and this one
    EXPECT_EQ(serverCount("SELECT count(*) FROM docDocumentCFDItem"), 2);
    EXPECT_EQ(serverRow(Invoice, 8001, "CFDStatusID"), Variant(std::int16_t{2}));
    EXPECT_EQ(forceProcess(), Variant("1"));
}

TEST_F(HandOver, FailureBeforeTheStoreLeavesNothingOnTheServer) {
    // A DocumentTypeID outside 5 to 8 has no document row.
    seed("UPDATE tvInvoices SET CFDStatusID=1, Canceled=1, CFDStatusCancelledID=1 WHERE InvoiceID=8001");
    main->put("ModuleID", InvoicesModule);
    call("SendCFD", {Variant(std::int16_t{9}), Variant(8001)});
    EXPECT_EQ(ui->messages().size(), 1u);
    EXPECT_EQ(serverCount("SELECT count(*) FROM docDocumentCFD"), 1);  // 8005's only
    EXPECT_EQ(invoice(8001, "CFDStatusID"), Variant(std::int16_t{0}));
    EXPECT_EQ(invoice(8001, "CFDStatusCancelledID"), Variant(std::int16_t{0}));
}

TEST_F(HandOver, NullRequiredValueTakesTheErrorPath) {
    seed("UPDATE tvInvoices SET CFDStatusID=1, ClientID=NULL WHERE InvoiceID=8001");
    send(8001);
    ASSERT_EQ(ui->messages().size(), 1u);
    EXPECT_EQ(invoice(8001, "CFDStatusID"), Variant(std::int16_t{0}));
    EXPECT_TRUE(serverRow(Invoice, 8001, "CFDStatusID").isNull());  // no row
}

TEST_F(HandOver, DoneDocumentIsNotSentAndTheServerIsNotReached) {
    for (const char* cancel : {"0", "3"}) {
        fresh();
        seed(std::string("UPDATE tvInvoices SET CFDStatusID=3, CFDStatusCancelledID=") + cancel +
             " WHERE InvoiceID=8001");
        send(8001, true);
        EXPECT_TRUE(ui->messages().empty());
        EXPECT_FALSE(core::threadState().cfdServerConnection.present);
        EXPECT_EQ(forceProcess(), Variant("0"));
    }
}

TEST_F(HandOver, DocumentTheServerHasIssuedAlreadyIsNotSentAgain) {
    seed("UPDATE tvInvoices SET CFDStatusID=1, \"Sub Total\"=999 WHERE InvoiceID=8005");
    send(8005, true);
    ASSERT_EQ(ui->messages().size(), 1u);
    EXPECT_EQ(ui->messages()[0].text, "Esta factura (ID8005) ya ha sido procesada y no puede volverse a procesar");
    EXPECT_EQ(ui->messages()[0].title, "Advertencia");
    EXPECT_EQ(ui->messages()[0].icon, ui::Icon::Information);
    EXPECT_EQ(invoice(8005, "CFDStatusID"), Variant(std::int16_t{1}));
    expectServerRow(Invoice, 8005, {{"SubTotal", 100}, {"UserName", "admin"}, {"CFDStatusID", 3}});
    EXPECT_EQ(forceProcess(), Variant("0"));
}

TEST_F(HandOver, CancellationTheServerHasMadeAlreadyIsOnlyRecorded) {
    serverSql("UPDATE docDocumentCFD SET CFDStatusCancelledID=3 WHERE DocumentID=8005");
    seed("UPDATE tvInvoices SET CFDStatusID=3, CFDStatusCancelledID=1, CFDStatusCancelledError='x', Canceled=1 "
         "WHERE InvoiceID=8005");
    send(8005, true);
    EXPECT_TRUE(ui->messages().empty());
    EXPECT_EQ(invoice(8005, "CFDStatusCancelledID"), Variant(std::int16_t{3}));
    EXPECT_TRUE(invoice(8005, "CFDStatusCancelledError").isNull());
    EXPECT_EQ(forceProcess(), Variant("0"));
}

TEST_F(HandOver, CancellationUploadSendsOnlyTheRequest) {
    serverSql("INSERT INTO docDocumentCFDItem (DocumentCFDID, Description) "
              "SELECT DocumentCFDID, 'issued line' FROM docDocumentCFD WHERE DocumentID=8005");
    seed("UPDATE tvInvoices SET CFDStatusID=3, CFDStatusCancelledID=1, Canceled=1, \"Sub Total\"=999 "
         "WHERE InvoiceID=8005");
    send(8005, true);
    EXPECT_TRUE(ui->messages().empty());
    expectServerRow(Invoice, 8005, {{"CFDStatusCancelledID", 2}, {"CFDStatusID", 3}, {"SubTotal", 100}});
    EXPECT_EQ(serverValue("SELECT Description FROM docDocumentCFDItem"), Variant("issued line"));
    EXPECT_EQ(invoice(8005, "CFDStatusCancelledID"), Variant(std::int16_t{2}));
    EXPECT_EQ(invoice(8005, "CFDStatusID"), Variant(std::int16_t{3}));
    EXPECT_EQ(forceProcess(), Variant("1"));
}

TEST_F(HandOver, CancellationUploadWithoutServerRowAddsABareRequest) {
    seed("UPDATE tvInvoices SET CFDStatusID=3, CFDStatusCancelledID=1, Canceled=1 WHERE InvoiceID=8001");
    send(8001);
    EXPECT_EQ(serverCount("SELECT count(*) FROM docDocumentCFD WHERE DocumentID IS NULL AND BusinessEntityID IS NULL "
                          "AND UserName='admin' AND CFDStatusCancelledID=2 AND CFDStatusID IS NULL"),
              1);
    EXPECT_EQ(serverCount("SELECT count(*) FROM docDocumentCFDItem"), 0);
}

TEST_F(HandOver, IssueAndCancellationQueuedTogether) {
    seed("UPDATE tvInvoices SET CFDStatusID=1, CFDStatusCancelledID=1, Canceled=1 WHERE InvoiceID=8001");
    send(8001);
    // The issue is handed over; the cancellation waits at -2 until a cancellation upload.
    expectServerRow(Invoice, 8001, {{"CFDStatusID", 2}, {"CFDStatusCancelledID", -2}});
    EXPECT_EQ(invoice(8001, "CFDStatusID"), Variant(std::int16_t{2}));
    EXPECT_EQ(invoice(8001, "CFDStatusCancelledID"), Variant(std::int16_t{2}));
}

TEST_F(HandOver, CancellationThatCannotBeDecidedTakesTheErrorPath) {
    // Issued on the host, no cancel status, no server row: cancellation or issue is open.
    seed("UPDATE tvInvoices SET CFDStatusID=3, CFDStatusCancelledID=NULL WHERE InvoiceID=8001");
    send(8001);
    ASSERT_EQ(ui->messages().size(), 1u);
    EXPECT_EQ(ui->messages()[0].text, "Invalid use of Null");
    EXPECT_EQ(invoice(8001, "CFDStatusID"), Variant(std::int16_t{3}));
    EXPECT_EQ(serverCount("SELECT count(*) FROM docDocumentCFD"), 1);
}

TEST_F(HandOver, StatusesAreThoseOfTheModulesList) {
    // Sent from the invoice list, a fee receipt's data goes with the invoice row's statuses.
    seed("UPDATE tvInvoices SET CFDStatusID=1 WHERE InvoiceID=8001;"
         "UPDATE tvHonoraryNotes SET CFDStatusID=1, HonoraryNoteID=8001 WHERE HonoraryNoteID=8201;"
         "UPDATE tvHonoraryNotesItems SET HonoraryNoteID=8001");
    main->put("ModuleID", InvoicesModule);
    call("SendCFD", {Variant(FeeReceipt), Variant(8001)});
    expectServerRow(FeeReceipt, 8001, {{"DocumentType", "Nota de honorario"}, {"CFDStatusID", 2}});
    EXPECT_EQ(invoice(8001, "CFDStatusID"), Variant(std::int16_t{2}));
    EXPECT_EQ(host("tvHonoraryNotes", "HonoraryNoteID", 8001, "CFDStatusID"), Variant(std::int16_t{1}));
}

TEST_F(HandOver, ServerThatCannotBeOpenedIsReportedOnceAndTheDocumentWaits) {
    config::set("Orrick", "CFDServer1.DataSource", (server->folder() / "missing.db").string());
    config::set("Orrick", "CFDServer1.Password", "s3cret-Pa55");
    seed("UPDATE tvInvoices SET CFDStatusID=1 WHERE InvoiceID IN (8001, 8002)");
    send(8001);
    send(8002);
    const auto shown = boxes();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].rfind("Conexión al servidor de CFD | ", 0), 0u) << shown[0];
    EXPECT_EQ(shown[1], "Orrick | Operation is not allowed when the object is closed.");
    EXPECT_EQ(shown[2], "Orrick | Operation is not allowed when the object is closed.");
    for (const auto& box : shown) EXPECT_EQ(box.find("s3cret"), std::string::npos);
    EXPECT_EQ(invoice(8001, "CFDStatusID"), Variant(std::int16_t{0}));
    EXPECT_EQ(invoice(8002, "CFDStatusID"), Variant(std::int16_t{0}));

    // Releasing an instance closes the slot: the next user opens it anew.
    config::set("Orrick", "CFDServer1.DataSource", server->path());
    core::createClsMain().reset();
    EXPECT_FALSE(core::threadState().cfdServerConnection.present);
    seed("UPDATE tvInvoices SET CFDStatusID=1 WHERE InvoiceID=8001");
    send(8001);
    EXPECT_EQ(invoice(8001, "CFDStatusID"), Variant(std::int16_t{2}));
}

TEST_F(HandOver, SettingChoosesTheSecondServerProfile) {
    db::fixtures::TestDatabase cloud(db::fixtures::Layout::CFDServer);
    cloud.conn().executeScript("INSERT INTO orgBusinessEntity (BusinessEntityID, CFDOnTest) VALUES (7, 1)");
    config::set("Orrick", "CFDServer2.DataSource", cloud.path());
    setParameter("CFDServerDataSource", "nube");
    seed("UPDATE tvInvoices SET CFDStatusID=1 WHERE InvoiceID=8001");
    send(8001);
    EXPECT_EQ(cloud.scalar("SELECT CFDOnTest FROM docDocumentCFD WHERE DocumentID=8001"), Variant(std::int16_t{1}));
    EXPECT_TRUE(serverRow(Invoice, 8001, "CFDStatusID").isNull());
    core::releaseCfdServerConnection();
}

}  // namespace
}  // namespace cfdtest
