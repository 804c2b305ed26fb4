// SendCFD: when a document goes, the two-phase hand-over on the server row in one transaction,
// cancellations, documents cancelled before they were issued, and the error path that puts the
// host document back in line.
#include "tests/cfd/cfd_fixture.h"

#include <algorithm>
#include <cstdlib>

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

TEST_F(HandOver, FailureAmongTheLinesLeavesNothingOnTheServerAndTheDocumentIsQueuedAgainLater) {
    serverSql(R"(
        CREATE TRIGGER RefuseSecondLine BEFORE UPDATE ON docDocumentCFDItem
        WHEN (SELECT count(*) FROM docDocumentCFDItem WHERE DocumentCFDID = NEW.DocumentCFDID) >= 1
        BEGIN SELECT RAISE(ABORT, 'server refused the line'); END;)");
    seed("UPDATE tvInvoices SET CFDStatusID=1 WHERE InvoiceID=8001");
    send(8001, true);

    ASSERT_EQ(ui->messages().size(), 1u);
    EXPECT_NE(ui->messages()[0].text.find("server refused the line"), std::string::npos);
    EXPECT_EQ(ui->messages()[0].title, "Orrick");
    // One upload is one transaction: neither the row nor the line stored before the failure.
    EXPECT_TRUE(serverRow(Invoice, 8001, "CFDStatusID").isNull());
    EXPECT_EQ(serverCount("SELECT count(*) FROM docDocumentCFD"), 1);  // 8005's
    EXPECT_EQ(serverCount("SELECT count(*) FROM docDocumentCFDItem"), 0);
    EXPECT_EQ(invoice(8001, "CFDStatusID"), Variant(std::int16_t{0}));
    EXPECT_EQ(forceProcess(), Variant("0"));  // not on the error path
    EXPECT_FALSE(ui::busyPointer());

    // The next upload goes whole.
    serverSql("DROP TRIGGER RefuseSecondLine");
    seed("UPDATE tvInvoices SET CFDStatusID=1 WHERE InvoiceID=8001");
    send(8001, true);
    EXPECT_EQ(serverCount("SELECT count(*) FROM docDocumentCFD"), 2);
    EXPECT_EQ(serverCount("SELECT count(*) FROM docDocumentCFDItem"), 2);
    EXPECT_EQ(serverRow(Invoice, 8001, "CFDStatusID"), Variant(std::int16_t{2}));
    EXPECT_EQ(forceProcess(), Variant("1"));
}

TEST_F(HandOver, SentAgainTheSameRowIsRewritten) {
    seed("UPDATE tvInvoices SET CFDStatusID=1 WHERE InvoiceID=8001");
    send(8001);
    const Variant first = serverRow(Invoice, 8001, "DocumentCFDID");
    // Refused by the issuing process, corrected and sent again.
    serverSql("UPDATE docDocumentCFD SET CFDStatusID=-1 WHERE DocumentID=8001");
    seed("UPDATE tvInvoices SET CFDStatusID=1, \"Sub Total\"=301 WHERE InvoiceID=8001");
    send(8001);
    EXPECT_EQ(serverCount("SELECT count(*) FROM docDocumentCFD WHERE DocumentID=8001"), 1);
    expectServerRow(Invoice, 8001, {{"DocumentCFDID", first}, {"SubTotal", 301}, {"CFDStatusID", 2}});
    EXPECT_EQ(serverCount("SELECT count(*) FROM docDocumentCFDItem"), 2);
}

TEST_F(HandOver, CompaniesNeverShareRows) {
    // Another company sent a document with the same key and type.
    serverSql("INSERT INTO docDocumentCFD (BusinessEntityID, DocumentID, DocumentTypeID, SubTotal, CFDStatusID) "
              "VALUES (9, 8001, 5, 1234, 3)");
    seed("UPDATE tvInvoices SET CFDStatusID=1 WHERE InvoiceID=8001");
    send(8001);
    EXPECT_TRUE(ui->messages().empty()) << boxes().front();
    expectServerRow(Invoice, 8001, {{"SubTotal", 300}, {"CFDStatusID", 2}});
    EXPECT_EQ(serverValue("SELECT SubTotal FROM docDocumentCFD WHERE BusinessEntityID=9"), Variant(1234.0));
    // Its outcome is not this company's either.
    seed("UPDATE tvInvoices SET CFDStatusID=2 WHERE InvoiceID=8001");
    call("RefreshCFDStatusFromServer", {});
    EXPECT_EQ(invoice(8001, "CFDStatusID"), Variant(std::int16_t{2}));
}

TEST_F(HandOver, NothingGoesWithoutARegisteredCompany) {
    for (const char* change : {"DELETE FROM engParameters WHERE Key='BusinessEntityID'",
                               "UPDATE engParameters SET Value='0' WHERE Key='BusinessEntityID'"}) {
        fresh();
        seed(change);
        seed("UPDATE tvInvoices SET CFDStatusID=1 WHERE InvoiceID=8001");
        send(8001, true);
        EXPECT_EQ(boxes(), std::vector<std::string>{"Facturación electrónica | Falta dar de alta la empresa en el "
                                                    "servidor de facturación electrónica"})
            << change;
        EXPECT_EQ(serverCount("SELECT count(*) FROM docDocumentCFD"), 1) << change;
        EXPECT_EQ(invoice(8001, "CFDStatusID"), Variant(std::int16_t{1})) << change;
        EXPECT_EQ(forceProcess(), Variant("0")) << change;
    }
}

TEST_F(HandOver, UnknownDocumentTypeLeavesEverythingAlone) {
    // A DocumentTypeID outside 5 to 8 has no document table: no host row is its own.
    seed("UPDATE tvInvoices SET CFDStatusID=1 WHERE InvoiceID=8001");
    main->put("ModuleID", InvoicesModule);
    call("SendCFD", {Variant(std::int16_t{9}), Variant(8001)});
    EXPECT_EQ(ui->messages().size(), 1u);
    EXPECT_EQ(serverCount("SELECT count(*) FROM docDocumentCFD"), 1);  // 8005's only
    EXPECT_EQ(invoice(8001, "CFDStatusID"), Variant(std::int16_t{1}));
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

// The server's row is the issuing process's once it is handed over or done: never written again.
// The host takes what the server holds; a document the host had not queued is also told.
TEST_F(HandOver, DocumentTheServerHasAlreadyIsNotSentAgainAndTheHostFollowsTheServer) {
    const struct {
        const char* hostStatus;
        const char* serverStatus;
        std::vector<std::string> boxes;
        std::int16_t after;
    } cases[] = {
        {"1", "3", {}, 3},  // the host missed the end of an earlier upload, or another run sent it
        {"1", "2", {}, 2},
        {"0", "3",
         {"Advertencia | Esta factura (ID8005) ya ha sido procesada y no puede volverse a procesar"}, 3},
    };
    for (const auto& c : cases) {
        const std::string label = std::string("host ") + c.hostStatus + ", server " + c.serverStatus;
        fresh();
        serverSql(std::string("UPDATE docDocumentCFD SET CFDStatusID=") + c.serverStatus + " WHERE DocumentID=8005");
        seed(std::string("UPDATE tvInvoices SET CFDStatusID=") + c.hostStatus + ", \"Sub Total\"=999 WHERE InvoiceID=8005");
        send(8005, true);
        EXPECT_EQ(boxes(), c.boxes) << label;
        EXPECT_EQ(invoice(8005, "CFDStatusID"), Variant(c.after)) << label;
        expectServerRow(Invoice, 8005, {{"SubTotal", 100}, {"UserName", "admin"}, {"CFDStatusID", c.after}});
        EXPECT_EQ(serverCount("SELECT count(*) FROM docDocumentCFDItem"), 0) << label;
        EXPECT_EQ(forceProcess(), Variant("0")) << label;
    }
    // Done on the server: its number and files came with it.
    EXPECT_EQ(invoice(8005, "InvoiceNumber"), Variant("205"));
    EXPECT_FALSE(invoice(8005, "CFDSello").isNull());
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

TEST_F(HandOver, CancellationWithoutServerRowIsRefusedSayingWhatCanBeDone) {
    // Issued some other way, or under another type: this server has no row of it.
    seed("UPDATE tvInvoices SET CFDStatusID=3, CFDStatusCancelledID=1, Canceled=1 WHERE InvoiceID=8001");
    serverSql("INSERT INTO docDocumentCFD (BusinessEntityID, DocumentID, DocumentTypeID, CFDStatusID) VALUES (7, 8001, 8, 3)");
    send(8001, true);
    EXPECT_EQ(boxes(), std::vector<std::string>{"Advertencia | El documento (ID8001) no está en el servidor de "
                                                "facturación electrónica: no se puede enviar su cancelación. Si se "
                                                "emitió por otro medio, cancélelo ahí; si no debe cancelarse, quítele "
                                                "la marca de cancelado."});
    EXPECT_EQ(serverCount("SELECT count(*) FROM docDocumentCFD"), 2);
    EXPECT_TRUE(serverValue("SELECT CFDStatusCancelledID FROM docDocumentCFD WHERE DocumentTypeID=8").isNull());
    EXPECT_EQ(invoice(8001, "CFDStatusCancelledID"), Variant(std::int16_t{0}));  // no longer queued
    EXPECT_EQ(invoice(8001, "CFDStatusID"), Variant(std::int16_t{3}));
    EXPECT_EQ(forceProcess(), Variant("0"));
}

TEST_F(HandOver, DocumentCancelledBeforeItWasIssuedIsNeverIssued) {
    // Host: queued for issue and cancellation at once. What the host ends with follows what
    // the server holds of the document.
    const struct {
        const char* server;  // the server row of 8001, or nullptr for none
        int status, cancel;  // the host's statuses afterwards (-9: Null)
        int serverStatus, serverCancel;
        bool cancellationSent;
    } cases[] = {
        {nullptr, 0, 3, -9, -9, false},                           // never reached the server
        {"CFDStatusID=2", 2, -9, 2, -9, false},                   // handed over: cancelled once issued
        // Refused, or left incomplete: nobody issues it; cancelled on both sides.
        {"CFDStatusID=-1, CFDStatusError='refused'", -1, 3, -1, 3, false},
        {"CFDStatusID=-2", -2, 3, -2, 3, false},
        {"CFDStatusID=3, CFDStatusCancelledID=0", 3, 2, 3, 2, true},  // issued meanwhile
    };
    const auto value = [](int v) { return v == -9 ? Variant::null() : Variant(v); };
    const auto holds = [](const Variant& actual, int expected) {
        return expected == -9 ? actual.isNull() : automation::looseEquals(actual, Variant(expected)) == true;
    };
    for (const auto& c : cases) {
        fresh();
        if (c.server)
            serverSql(std::string("INSERT INTO docDocumentCFD (BusinessEntityID, DocumentID, DocumentTypeID) "
                                  "VALUES (7, 8001, 5); UPDATE docDocumentCFD SET ") +
                      c.server + " WHERE DocumentID=8001");
        seed("UPDATE tvInvoices SET CFDStatusID=1, CFDStatusCancelledID=1, Canceled=1 WHERE InvoiceID=8001");
        send(8001);
        const std::string label = c.server ? c.server : "no row";
        EXPECT_TRUE(ui->messages().empty()) << label << ": " << boxes().front();
        EXPECT_TRUE(holds(invoice(8001, "CFDStatusID"), c.status)) << label;
        EXPECT_TRUE(holds(invoice(8001, "CFDStatusCancelledID"), c.cancel)) << label;
        if (c.server)
            expectServerRow(Invoice, 8001,
                            {{"CFDStatusID", value(c.serverStatus)}, {"CFDStatusCancelledID", value(c.serverCancel)}});
        else
            EXPECT_TRUE(serverRow(Invoice, 8001, "DocumentCFDID").isNull()) << label;
        // No issue upload ever: no header and no line.
        EXPECT_TRUE(serverRow(Invoice, 8001, "SubTotal").isNull()) << label;
        EXPECT_EQ(serverCount("SELECT count(*) FROM docDocumentCFDItem"), 0) << label;
        EXPECT_EQ(serverRow(Invoice, 8001, "UserName"), c.cancellationSent ? Variant("admin") : Variant::null())
            << label;
    }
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

TEST_F(HandOver, StatusesGoToTheTableOfTheDocumentsType) {
    // Sent from the invoice list, a fee receipt keeps its statuses on its own row; the invoice
    // with the same key is not touched.
    seed("UPDATE tvInvoices SET CFDStatusID=1 WHERE InvoiceID=8001;"
         "UPDATE tvHonoraryNotes SET CFDStatusID=1, HonoraryNoteID=8001 WHERE HonoraryNoteID=8201;"
         "UPDATE tvHonoraryNotesItems SET HonoraryNoteID=8001");
    main->put("ModuleID", InvoicesModule);
    call("SendCFD", {Variant(FeeReceipt), Variant(8001)});
    expectServerRow(FeeReceipt, 8001, {{"DocumentType", "Nota de honorario"}, {"CFDStatusID", 2}});
    EXPECT_EQ(host("tvHonoraryNotes", "HonoraryNoteID", 8001, "CFDStatusID"), Variant(std::int16_t{2}));
    EXPECT_EQ(invoice(8001, "CFDStatusID"), Variant(std::int16_t{1}));
    EXPECT_TRUE(serverRow(Invoice, 8001, "DocumentCFDID").isNull());
}

// Each call tells once that the server cannot be opened, naming it (never its password), and
// leaves the document as it was; the next call tries again.
TEST_F(HandOver, ServerThatCannotBeOpenedIsTriedAgainAtTheNextCall) {
    const std::string missing = (server->folder() / "missing.db").string();
    config::set("Orrick", "CFDServer1.DataSource", missing);
    config::set("Orrick", "CFDServer1.Password", "s3cret-Pa55");
    seed("UPDATE tvInvoices SET CFDStatusID=1 WHERE InvoiceID IN (8001, 8002)");
    send(8001);
    send(8002);
    const auto shown = boxes();
    ASSERT_EQ(shown.size(), 2u);
    for (const auto& box : shown) {
        EXPECT_EQ(box.rfind("Conexión al servidor de CFD | No se pudo conectar con el servidor de facturación "
                            "electrónica " + missing + ": ",
                            0),
                  0u)
            << box;
        EXPECT_EQ(box.find("s3cret"), std::string::npos);
    }
    EXPECT_EQ(invoice(8001, "CFDStatusID"), Variant(std::int16_t{1}));
    EXPECT_EQ(invoice(8002, "CFDStatusID"), Variant(std::int16_t{1}));

    // The server is back: the next call reaches it, with no instance released in between.
    config::set("Orrick", "CFDServer1.DataSource", server->path());
    send(8001);
    EXPECT_EQ(boxes().size(), 2u);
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

// The server moves first; a host that cannot record the hand-over is told so, is not put back
// to "not submitted" while the server holds the document, and takes the server's statuses at
// the next run instead of sending the document again.
TEST_F(HandOver, HostThatCannotRecordTheHandOverFollowsTheServerAtTheNextRun) {
    seed(R"(CREATE TRIGGER RefuseHandOver BEFORE UPDATE OF CFDStatusID ON tvInvoices WHEN NEW.CFDStatusID = 2
            BEGIN SELECT RAISE(ABORT, 'the host refused the update'); END;
            UPDATE tvInvoices SET CFDStatusID=1 WHERE InvoiceID=8001)");
    send(8001, true);
    ASSERT_EQ(ui->messages().size(), 1u);
    EXPECT_NE(ui->messages()[0].text.find("se entregó al servidor de facturación electrónica, pero su estado no se pudo "
                                          "anotar"),
              std::string::npos)
        << ui->messages()[0].text;
    EXPECT_NE(ui->messages()[0].text.find("the host refused the update"), std::string::npos);
    EXPECT_EQ(serverRow(Invoice, 8001, "CFDStatusID"), Variant(std::int16_t{2}));
    EXPECT_EQ(invoice(8001, "CFDStatusID"), Variant(std::int16_t{1}));  // never 0 while the server holds it
    EXPECT_EQ(forceProcess(), Variant("1"));

    // The host is well again; meanwhile its copy of the document changed. The next run takes
    // the server's status and does not write the handed-over row again.
    seed("DROP TRIGGER RefuseHandOver; UPDATE tvInvoices SET \"Sub Total\"=999 WHERE InvoiceID=8001");
    processCFD(InvoicesModule, "8002");
    EXPECT_EQ(ui->messages().size(), 1u) << boxes().back();
    EXPECT_EQ(invoice(8001, "CFDStatusID"), Variant(std::int16_t{2}));
    expectServerRow(Invoice, 8001, {{"SubTotal", 300}, {"CFDStatusID", 2}});
}

// Likewise when the server had the document before this upload (handed over, or its
// cancellation made): the host that cannot take the server's statuses stays queued.
TEST_F(HandOver, HostThatCannotTakeWhatTheServerHoldsStaysQueuedUntilTheNextRun) {
    const struct {
        std::string column;
        std::int16_t serverHolds;
        const char* serverRow;
        const char* hostRow;
    } cases[] = {
        {"CFDStatusID", 2, "CFDStatusID=2", "CFDStatusID=1"},
        {"CFDStatusCancelledID", 3, "CFDStatusCancelledID=3", "CFDStatusID=3, CFDStatusCancelledID=1, Canceled=1"},
    };
    for (const auto& c : cases) {
        fresh();
        serverSql(std::string("UPDATE docDocumentCFD SET ") + c.serverRow + " WHERE DocumentID=8005");
        seed("CREATE TRIGGER RefuseServerStatus BEFORE UPDATE OF " + c.column + " ON tvInvoices WHEN NEW." + c.column +
             " = " + std::to_string(c.serverHolds) +
             " BEGIN SELECT RAISE(ABORT, 'the host refused the update'); END; UPDATE tvInvoices SET " + c.hostRow +
             " WHERE InvoiceID=8005");
        send(8005);
        ASSERT_EQ(ui->messages().size(), 1u) << c.column;
        EXPECT_NE(ui->messages()[0].text.find("(ID8005) ya está en el servidor de facturación electrónica, pero su "
                                              "estado no se pudo anotar"),
                  std::string::npos)
            << ui->messages()[0].text;
        EXPECT_EQ(invoice(8005, c.column), Variant(std::int16_t{1})) << c.column;  // never 0 while the server holds it

        seed("DROP TRIGGER RefuseServerStatus");
        processCFD(InvoicesModule, "8002");
        EXPECT_EQ(invoice(8005, c.column), Variant(c.serverHolds)) << c.column;
        EXPECT_EQ(serverRow(Invoice, 8005, c.column), Variant(c.serverHolds)) << c.column;
    }
}

// The link drops once the upload has asked the server to commit, and the server cannot be
// reached again in that call (fault points of cfd/commit_fault_point.h): whether it holds the
// document is not known. The host keeps the document queued (never "not submitted", which the
// server may contradict) and the next run, whatever it selects, finds out: the server's statuses
// when it has the document, the document sent once when it has not.
TEST_F(HandOver, UploadWhoseCommitOutcomeIsUnknownStaysQueuedAndTheNextRunFindsOut) {
    const struct {
        const char* point;
        bool serverHasIt;
    } cases[] = {{"cfd-commit-lost", false}, {"cfd-commit-answer-lost", true}};
    for (const auto& c : cases) {
        fresh();
        seed("UPDATE tvInvoices SET CFDStatusID=1 WHERE InvoiceID=8001");
        ::setenv("ADDIN_FAULT_POINT", c.point, 1);
        send(8001, true);
        ::unsetenv("ADDIN_FAULT_POINT");
        const auto shownAtFault = ui->messages();
        const auto told = std::count_if(shownAtFault.begin(), shownAtFault.end(), [](const auto& m) {
            return m.text.find("No se sabe si el servidor de facturación electrónica recibió el documento (ID8001)") !=
                   std::string::npos;
        });
        EXPECT_EQ(told, 1) << c.point << ": " << ::testing::PrintToString(boxes());
        EXPECT_EQ(invoice(8001, "CFDStatusID"), Variant(std::int16_t{1})) << c.point;
        EXPECT_EQ(serverCount("SELECT count(*) FROM docDocumentCFD WHERE DocumentID=8001"), c.serverHasIt ? 1 : 0)
            << c.point;
        const Variant rowBefore = serverRow(Invoice, 8001, "DocumentCFDID");

        // The host's copy changed meanwhile: only a document the server does not have takes it.
        seed("UPDATE tvInvoices SET \"Sub Total\"=301 WHERE InvoiceID=8001");
        const auto shown = ui->messages().size();
        processCFD(InvoicesModule, "8002");
        EXPECT_EQ(ui->messages().size(), shown) << c.point << ": " << boxes().back();
        EXPECT_EQ(invoice(8001, "CFDStatusID"), Variant(std::int16_t{2})) << c.point;
        EXPECT_EQ(serverCount("SELECT count(*) FROM docDocumentCFD WHERE DocumentID=8001"), 1) << c.point;
        expectServerRow(Invoice, 8001, {{"SubTotal", c.serverHasIt ? 300 : 301}, {"CFDStatusID", 2}});
        if (c.serverHasIt) {
            EXPECT_EQ(serverRow(Invoice, 8001, "DocumentCFDID"), rowBefore);
        }
        EXPECT_EQ(serverCount("SELECT count(*) FROM docDocumentCFDItem i JOIN docDocumentCFD d USING (DocumentCFDID) "
                              "WHERE d.DocumentID=8001"),
                  2)
            << c.point;
    }
}

// A box raised while the upload holds its transaction on the server waits for the transaction's
// end: on a shared server, other hosts' commits would wait for the user.
TEST_F(HandOver, NoBoxWaitsForTheUserWhileTheUploadTransactionIsOpen) {
    const auto& levels = watchTransactionsAtMessages([]() -> db::Connection* {
        return core::threadState().cfdServerConnection.connection.get();
    });
    seed("DROP TABLE tvStaff; UPDATE tvInvoices SET CFDStatusID=1 WHERE InvoiceID=8001");  // its lookup fails
    send(8001);
    ASSERT_FALSE(ui->messages().empty());
    for (const int level : levels) EXPECT_EQ(level, 0);
    expectServerRow(Invoice, 8001, {{"SalesRepName", "SIN VENDEDOR"}, {"CFDStatusID", 2}});
}

// Text the server cannot take (longer than its column, or with a character a tax document
// cannot carry) and numbers beyond a column's range are refused before anything is stored, on
// any engine, naming the document and the field as the clerk knows it; the run goes on.
TEST_F(HandOver, ValuesTheServerCannotTakeAreRefusedNamingTheField) {
    const struct {
        const char* change;
        const char* told;
    } cases[] = {
        {"UPDATE tvClients SET Name=printf('%.250c', 'N') WHERE ClientID=8601",
         "la razón social del cliente (Name) admite como máximo 200 caracteres en el servidor de facturación "
         "electrónica y el valor \"NNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNN…\" tiene 250"},
        {"UPDATE tvInvoicesItems SET Description=printf('%.1200c', 'D') WHERE InvoiceID=8001 AND LineNbr=2",
         "la descripción de la partida 2 (Description) admite como máximo 1000 caracteres"},
        {"UPDATE tvClients SET Name='Comercializadora' || char(0) || 'del Norte' WHERE ClientID=8601",
         "la razón social del cliente (Name) tiene un carácter que el CFD no admite (0x00)"},
        {"UPDATE tvInvoicesItems SET Description='Tor' || char(1) || 'nillo' WHERE InvoiceID=8001 AND LineNbr=1",
         "la descripción de la partida 1 (Description) tiene un carácter que el CFD no admite (0x01)"},
        {"UPDATE tvInvoices SET Comments=CAST(X'456E7472656761E9' AS TEXT) WHERE InvoiceID=8001",
         "el comentario del documento (Comments) tiene un carácter que el CFD no admite (byte 0xE9 que no es "
         "texto UTF-8)"},
        {"UPDATE tvInvoices SET PaiementDueDate='2126-12-31 00:00:00' WHERE InvoiceID=8001",
         "el plazo en días hasta la fecha de vencimiento (PaiementDueDate) vale 36554, fuera de lo que admite el "
         "servidor de facturación electrónica"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        fresh();
        seed(c.change);
        processCFD(InvoicesModule, "8001, 8002");
        ASSERT_EQ(ui->messages().size(), 1u) << boxes().back();
        EXPECT_EQ(ui->messages()[0].title, "Orrick");
        const std::string text = ui->messages()[0].text;
        EXPECT_EQ(text.rfind("El documento 8001 no se envió: " + std::string(c.told), 0), 0u) << text;
        EXPECT_NE(text.find("Corrija el dato y vuelva a enviarlo."), std::string::npos) << text;
        EXPECT_TRUE(serverRow(Invoice, 8001, "DocumentCFDID").isNull());
        EXPECT_EQ(serverCount("SELECT count(*) FROM docDocumentCFDItem WHERE DocumentCFDID NOT IN (SELECT "
                              "DocumentCFDID FROM docDocumentCFD)"),
                  0);
        EXPECT_EQ(invoice(8001, "CFDStatusID"), Variant(std::int16_t{0}));
        EXPECT_EQ(serverRow(Invoice, 8002, "CFDStatusID"), Variant(std::int16_t{2}));
    }
}

}  // namespace
}  // namespace cfdtest
