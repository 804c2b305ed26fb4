// The CFD road as a scripted host runs it, through the host driver, on each engine the server
// database can live on (a SQLite file, PostgreSQL through ODBC on the tests' cluster), when the
// network or the data is less kind: a server side that ends, files that cannot be written, a
// cancellation the server cannot take, text the server would refuse, two runs at once. The
// issuing process is played by statements on the server database.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/db/connection.h"
#include "tests/cfd/server_engines.h"
#include "tests/cfd/terminal_run.h"
#include "tests/support/driver_fixture.h"
#include "tests/support/postgresql/cluster.h"

namespace cfdtest {
namespace {

namespace stdfs = std::filesystem;
using automation::Variant;

constexpr const char* ProfileKeys[] = {"ADDIN_ORRICK_CFDSERVER1_DATASOURCE", "ADDIN_ORRICK_CFDSERVER1_INITIALCATALOG",
                                       "ADDIN_ORRICK_CFDSERVER1_USERID", "ADDIN_ORRICK_CFDSERVER1_PASSWORD"};

class EngineDriver : public driver_support::DriverTest, public ::testing::WithParamInterface<Engine> {
protected:
    EngineDriver() : DriverTest("cfd-engine-driver") {}

    void SetUp() override {
        DriverTest::SetUp();
        if (HasFatalFailure()) return;
        if (GetParam() == Engine::PostgreSQL) {
            SKIP_WITHOUT_POSTGRESQL();
            remote = std::make_unique<pgtest::ServerDatabase>();
            const pgtest::Cluster& c = pgtest::cluster();
            const std::string values[] = {c.serverText(), remote->name(), c.user, c.password};
            for (std::size_t i = 0; i < 4; ++i) ::setenv(ProfileKeys[i], values[i].c_str(), 1);
        } else {
            ASSERT_EQ(driver_support::run("new-db --layout SERVER " + serverFile()).status, 0);
            ::setenv(ProfileKeys[0], serverFile().c_str(), 1);
        }
        server().execute("INSERT INTO orgBusinessEntity (BusinessEntityID, CFDOnTest, CFDRequestor, CFDI) VALUES "
                         "(7, 0, 'AAA010101AAA', 0)");
        const auto created = driver_support::run("new-db --layout ZVK9 --seed " + std::string(ADDIN_SOURCE_DIR) +
                                                 "/tests/fixtures/seed/cfd_demo.sql " + hostFile());
        ASSERT_EQ(created.status, 0) << created.out;
        onHost("INSERT INTO engParameters ([Key], [Value]) VALUES ('CFDDocumentsPath', ?)",
               {Variant(documents().string() + "/")});
    }
    void TearDown() override {
        for (const char* key : ProfileKeys) ::unsetenv(key);
        serverFileConnection.reset();
        remote.reset();
        DriverTest::TearDown();
    }

    // ---- the host, through the driver and directly ----
    std::string orrick(const std::string& arguments) const {
        const auto r = driver_support::run("--db " + hostFile() + " " + arguments);
        EXPECT_EQ(r.status, 0) << r.out;
        return r.out;
    }
    static std::string processCFDArguments(const std::string& allIds) {
        return "--set ModuleID=6 --set " + driver_support::quote("AllIDs=" + allIds) +
               " Orrick.clsMain ExecuteFunction ProcessCFD";
    }
    std::string processCFD(const std::string& allIds) const { return orrick(processCFDArguments(allIds)); }
    std::string pullBack() const { return orrick("Orrick.clsMain RefreshCFDStatusFromServer"); }

    void onHost(const std::string& sql, const std::vector<Variant>& params = {}) const {
        db::Connection::openFile(hostFile())->execute(sql, params);
    }
    Variant invoice(int id, const std::string& column) const {
        return db::Connection::openFile(hostFile())
            ->scalar("SELECT [" + column + "] FROM tvInvoices WHERE InvoiceID=?", {Variant(id)});
    }

    // ---- the server, in the host dialect on either engine ----
    db::Connection& server() {
        if (remote) return remote->conn();
        if (!serverFileConnection) serverFileConnection = db::Connection::openFile(serverFile());
        return *serverFileConnection;
    }
    Variant serverRow(int id, const std::string& column) {
        return server().scalar("SELECT " + column +
                                   " FROM docDocumentCFD WHERE BusinessEntityID=7 AND DocumentTypeID=5 AND DocumentID=?",
                               {Variant(id)});
    }

    // The issuing process: every handed-over document is issued with a folio, series and files.
    void issuingProcess() {
        auto handedOver = server().openRecordset("SELECT DocumentCFDID, DocumentID FROM docDocumentCFD WHERE CFDStatusID=2");
        for (; !handedOver->eof(); handedOver->moveNext()) {
            const std::string folio = std::to_string(handedOver->value("DocumentID").toLong() - 7800);
            server().execute("UPDATE docDocumentCFD SET CFDStatusID=3, CFDFolio=?, CFDSerial='A', CFDFileXML=?, "
                             "CFDFileHTML=? WHERE DocumentCFDID=?",
                             {Variant(std::stoi(folio)), bytes("<Comprobante sello=\"c2VsbG8=\" noCertificado=\"1\"/>"),
                              bytes("<b>FOLIO FISCAL: </b>F-" + folio + "<"), handedOver->value("DocumentCFDID")});
        }
    }
    static Variant bytes(const std::string& text) { return Variant(automation::Bytes(text.begin(), text.end())); }

    // The server's side of the driver's connection goes away: a PostgreSQL backend ended, a
    // SQLite file replaced by a copy of itself.
    void endServerSide() {
        if (remote) return endOtherSessions(*remote);
        serverFileConnection.reset();
        replaceWithCopy(serverFile());
    }

    // The documents folder cannot be made: a file stands where it would be.
    void blockDocuments() const { std::ofstream(documents()) << "not a folder"; }
    void unblockDocuments() const { stdfs::remove(documents()); }

    std::string hostFile() const { return (folder() / "host.db").string(); }
    std::string serverFile() const { return (folder() / "cfd-server.db").string(); }
    stdfs::path documents() const { return folder() / "CFD"; }

    std::unique_ptr<pgtest::ServerDatabase> remote;
    db::ConnectionRef serverFileConnection;
};

TEST_P(EngineDriver, TwoInvoicesAreUploadedIssuedAndPulledBack) {
    EXPECT_EQ(processCFD("8001, 8002"), "RefreshGrid=True\n");
    EXPECT_EQ(server().scalar("SELECT count(*) FROM docDocumentCFD WHERE CFDStatusID = 2").toLong(), 2);
    EXPECT_EQ(server().scalar("SELECT count(*) FROM docDocumentCFDItem").toLong(), 3);
    issuingProcess();
    EXPECT_EQ(pullBack(), "RefreshGrid=False\n");
    for (const int id : {8001, 8002}) {
        EXPECT_EQ(invoice(id, "CFDStatusID"), Variant(std::int16_t{3})) << id;
        EXPECT_EQ(invoice(id, "InvoiceNumber"), Variant(std::to_string(id - 7800))) << id;
    }
    EXPECT_TRUE(stdfs::exists(documents() / "AAA010101AAA_Factura_A201.xml"));
}

// The server may be issuing it as it stands: its totals and words are never rewritten.
TEST_P(EngineDriver, HandedOverInvoiceWhoseLineChangedKeepsItsTotalsAndWords) {
    EXPECT_EQ(processCFD("8001"), "RefreshGrid=True\n");
    ASSERT_EQ(invoice(8001, "CFDStatusID"), Variant(std::int16_t{2}));
    onHost("UPDATE tvInvoices SET CFDStatusCancelledID=0 WHERE InvoiceID=8001;");
    onHost("UPDATE tvInvoicesItems SET Quantity=3, Total=300 WHERE InvoiceID=8001 AND LineNbr=2");
    EXPECT_EQ(processCFD("8001"),
              "MSGBOX Orrick | information | La factura ID8001 ya está en el servidor de CFD y no se modifica: la "
              "suma de sus líneas (500.00) no coincide con su subtotal (300.00)\nRefreshGrid=True\n");
    EXPECT_EQ(invoice(8001, "Sub Total"), Variant(300.0));
    EXPECT_EQ(invoice(8001, "Total"), Variant(348.0));
    EXPECT_EQ(invoice(8001, "Total letter"), Variant("(TRESCIENTOS CUARENTA Y OCHO PESOS 00/100 M.N.)"));
    EXPECT_EQ(serverRow(8001, "Total").toDouble(), 348.0);
    EXPECT_EQ(serverRow(8001, "CFDStatusID").toLong(), 2);
}

// Issued stays issued whatever happens to the files: while they cannot be written every
// pull-back tries again and the reason is told once; once they are in, never again.
TEST_P(EngineDriver, IssuedDocumentStaysIssuedWhileItsFilesCannotBeWrittenAndIsImportedOnce) {
    EXPECT_EQ(processCFD("8001"), "RefreshGrid=True\n");
    issuingProcess();
    blockDocuments();
    const std::string first = pullBack();
    // One box (the error output carries the diagnostic log's line of the original failure).
    const auto box = first.find("MSGBOX ");
    EXPECT_EQ(first.find("MSGBOX ", box + 1), std::string::npos) << first;
    EXPECT_EQ(first.find("MSGBOX SetCFDStatus | information | El documento 8001 ya fue emitido"), box) << first;
    EXPECT_TRUE(first.ends_with("RefreshGrid=False\n")) << first;
    EXPECT_EQ(invoice(8001, "CFDStatusID"), Variant(std::int16_t{3}));
    // Tried again, not told again: no box (the diagnostic log, on the error output, keeps the
    // original failure of every try).
    const std::string again = pullBack();
    EXPECT_EQ(again.find("MSGBOX"), std::string::npos) << again;
    EXPECT_TRUE(again.ends_with("RefreshGrid=False\n")) << again;
    EXPECT_EQ(invoice(8001, "CFDStatusID"), Variant(std::int16_t{3}));

    unblockDocuments();
    EXPECT_EQ(pullBack(), "RefreshGrid=False\n");
    const stdfs::path xml = documents() / "AAA010101AAA_Factura_A201.xml";
    EXPECT_TRUE(stdfs::exists(xml));
    EXPECT_FALSE(invoice(8001, "CFDSello").isNull());
    EXPECT_TRUE(invoice(8001, "CFDStatusError").isNull());

    stdfs::remove(xml);
    EXPECT_EQ(pullBack(), "RefreshGrid=False\n");
    EXPECT_FALSE(stdfs::exists(xml));  // nothing imported again
}

// The server's side of the connection ends while a box of the run waits for the user (a server
// restarted, an idle session ended): the rest of the run opens it anew and goes on.
TEST_P(EngineDriver, ServerSideThatEndsWhileABoxWaitsIsReachedAgainByTheRestOfTheRun) {
    // 8005 was handed over and the server has issued it; its files cannot be written yet, so
    // the run's pull-back shows a box before the upload of 8001.
    server().execute("INSERT INTO docDocumentCFD (BusinessEntityID, DocumentID, DocumentTypeID, CFDStatusID, "
                     "CFDStatusCancelledID, CFDFolio, CFDSerial, CFDFileXML, CFDFileHTML) VALUES (7, 8005, 5, 3, 0, 205, "
                     "'A', ?, ?)",
                     {bytes("<Comprobante sello=\"eA==\"/>"), bytes("<b>FOLIO FISCAL: </b>F-205<")});
    blockDocuments();
    int boxes = 0;
    const auto run = runOnTerminal({"--db", hostFile(), "--set", "ModuleID=6", "--set", "AllIDs=8001, 8005",
                                    "Orrick.clsMain", "ExecuteFunction", "ProcessCFD"},
                                   [&](const std::string&) {
                                       ++boxes;
                                       endServerSide();
                                   });
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(boxes, 1) << run.out;
    EXPECT_NE(run.out.find("[SetCFDStatus]"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("RefreshGrid=True"), std::string::npos) << run.out;
    EXPECT_EQ(serverRow(8001, "CFDStatusID").toLong(), 2) << run.out;
    EXPECT_EQ(invoice(8001, "CFDStatusID"), Variant(std::int16_t{2}));
    EXPECT_EQ(server().scalar("SELECT Value FROM engParameter WHERE [Key] = 'CFDForceProcess'"), Variant("1"));
}

// Issued some other way: the server has no row to cancel. Told once, with what the user can
// do; the document is not left queued, so other runs say nothing of it.
TEST_P(EngineDriver, CancellationWithoutServerRowIsToldOnceAndNotLeftQueued) {
    onHost("UPDATE tvInvoices SET CFDStatusID=3, CFDStatusCancelledID=NULL, Canceled=1, CFDSello='x' WHERE "
           "InvoiceID=8001");
    const std::string out = processCFD("8001");
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 2) << out;
    EXPECT_NE(out.find("no se puede enviar su cancelación. Si se emitió por otro medio"), std::string::npos) << out;
    EXPECT_TRUE(invoice(8001, "CFDStatusCancelledID").isNull());
    EXPECT_EQ(processCFD("8002"), "RefreshGrid=True\n");
    EXPECT_TRUE(invoice(8001, "CFDStatusCancelledID").isNull());
}

// The link drops as the upload asks the server to commit (fault points of
// cfd/commit_fault_point.h), before or after the server has it: the run says it is not known,
// the invoice stays queued, and the next run of another invoice settles it with the server.
TEST_P(EngineDriver, UploadWhoseCommitOutcomeIsUnknownIsSettledByTheNextRun) {
    for (const char* point : {"cfd-commit-lost", "cfd-commit-answer-lost"}) {
        server().execute("DELETE FROM docDocumentCFDItem");
        server().execute("DELETE FROM docDocumentCFD");
        onHost("UPDATE tvInvoices SET CFDStatusID=0 WHERE InvoiceID=8001");
        ::setenv("ADDIN_FAULT_POINT", point, 1);
        const std::string out = processCFD("8001");
        ::unsetenv("ADDIN_FAULT_POINT");
        EXPECT_NE(out.find("No se sabe si el servidor de facturación electrónica recibió el documento (ID8001)"),
                  std::string::npos)
            << point << ": " << out;
        EXPECT_EQ(invoice(8001, "CFDStatusID"), Variant(std::int16_t{1})) << point;

        EXPECT_EQ(processCFD("8002"), "RefreshGrid=True\n") << point;
        EXPECT_EQ(invoice(8001, "CFDStatusID"), Variant(std::int16_t{2})) << point;
        EXPECT_EQ(server().scalar("SELECT count(*) FROM docDocumentCFD WHERE DocumentID=8001").toLong(), 1) << point;
        EXPECT_EQ(serverRow(8001, "CFDStatusID"), Variant(std::int16_t{2})) << point;
    }
}

// Refused before the upload, alike on both engines; the rest of the run goes on.
TEST_P(EngineDriver, ClientNameLongerThanTheServerTakesIsRefusedBeforeTheUpload) {
    onHost("UPDATE tvClients SET Name=? WHERE ClientID=8601", {Variant(std::string(300, 'N'))});
    std::string out = processCFD("8001, 8002");
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    EXPECT_EQ(out.rfind("msgbox orrick | information | el documento 8001 no se envió: el campo officialname1 admite "
                        "como máximo 200 caracteres",
                        0),
              0u)
        << out;
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 2) << out;
    EXPECT_TRUE(serverRow(8001, "DocumentCFDID").isNull());
    EXPECT_EQ(invoice(8001, "CFDStatusID"), Variant(std::int16_t{0}));
    EXPECT_EQ(serverRow(8002, "CFDStatusID").toLong(), 2);
}

// Two users run ProcessCFD on the same invoices of one host database at once: each waits a
// bounded time for the other's writes, says at most once that the other held documents, and
// when both have ended every host status agrees with the server.
TEST_P(EngineDriver, TwoRunsOfTheSameInvoicesAtOnceEndAgreeingWithTheServer) {
    constexpr int Count = 200;
    {
        auto host = db::Connection::openFile(hostFile());
        host->executeScript("CREATE TEMP TABLE Invoice AS SELECT * FROM tvInvoices WHERE InvoiceID=8001;"
                            "CREATE TEMP TABLE Line AS SELECT * FROM tvInvoicesItems WHERE InvoiceID=8001;"
                            "UPDATE Line SET InvoiceItemID=NULL;");
        db::Transaction transaction(*host);
        for (int id = 9001; id < 9001 + Count; ++id) {
            host->executeScript("UPDATE Invoice SET InvoiceID=" + std::to_string(id) + "; UPDATE Line SET InvoiceID=" +
                                std::to_string(id) +
                                "; INSERT INTO tvInvoices SELECT * FROM Invoice;"
                                "INSERT INTO tvInvoicesItems SELECT * FROM Line;");
        }
        transaction.commit();
    }
    std::string ids;
    for (int id = 9001; id < 9001 + Count; ++id) ids += (ids.empty() ? "" : ",") + std::to_string(id);

    driver_support::Result runs[2];
    std::thread other([&] { runs[1] = driver_support::run("--db " + hostFile() + " " + processCFDArguments(ids)); });
    runs[0] = driver_support::run("--db " + hostFile() + " " + processCFDArguments(ids));
    other.join();

    for (const auto& run : runs) {
        EXPECT_EQ(run.status, 0) << run.out;
        std::size_t boxes = 0;
        for (std::size_t at = run.out.find("MSGBOX"); at != std::string::npos; at = run.out.find("MSGBOX", at + 1))
            ++boxes;
        EXPECT_LE(boxes, 1u) << run.out;
        if (boxes == 1) EXPECT_NE(run.out.find("Otro usuario estaba procesando"), std::string::npos) << run.out;
        EXPECT_NE(run.out.find("RefreshGrid=True"), std::string::npos) << run.out;
    }
    auto host = db::Connection::openFile(hostFile());
    auto hostStatuses = host->openRecordset("SELECT InvoiceID, CFDStatusID FROM tvInvoices WHERE InvoiceID > 9000");
    int agreeing = 0;
    for (; !hostStatuses->eof(); hostStatuses->moveNext()) {
        const int id = hostStatuses->value("InvoiceID").toLong();
        const Variant onServer = serverRow(id, "CFDStatusID");
        EXPECT_EQ(hostStatuses->value("CFDStatusID").toLong(), onServer.isNull() ? 0 : onServer.toLong()) << id;
        if (onServer.toLong() == 2) ++agreeing;
    }
    EXPECT_EQ(agreeing, Count);
    EXPECT_EQ(server().scalar("SELECT count(*) FROM docDocumentCFD").toLong(), Count);
}

INSTANTIATE_TEST_SUITE_P(Engines, EngineDriver, ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
}  // namespace cfdtest
