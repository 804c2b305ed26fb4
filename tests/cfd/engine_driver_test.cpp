// The CFD road as a scripted host runs it, through the host driver, on each engine the server
// database can live on (a SQLite file, PostgreSQL through ODBC on the tests' cluster), when the
// network or the data is less kind: a server side that ends, files that cannot be written, a
// cancellation the server cannot take, text the server would refuse, two runs at once. The
// issuing process is played by statements on the server database.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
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

// Lines of a long invoice: its upload holds its transaction on a server engine for longer than a
// lock is waited for. SQLite has one write lock per file, which every upload waits for: there the
// invoice is one whose upload the wait covers.
constexpr int LongInvoiceLines = 6000;
constexpr int LongInvoiceLinesOnSQLite = 1500;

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
            stdfs::create_directories(serverFolder());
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
    // ProcessCFD by a desk whose process has these variables in its environment.
    driver_support::Result processCFDWith(const std::vector<std::string>& environment, const std::string& allIds) const {
        return driver_support::run(environment, {"--db", hostFile(), "--set", "ModuleID=6", "--set", "AllIDs=" + allIds,
                                                 "Orrick.clsMain", "ExecuteFunction", "ProcessCFD"});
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

    // The issuing process: every handed-over document is issued with a folio (its key less
    // 7800), series and files.
    static void issueHandedOver(db::Connection& server) {
        server.execute("UPDATE docDocumentCFD SET CFDStatusID=3, CFDFolio=DocumentID-7800, CFDSerial='A', CFDFileXML=?, "
                       "CFDFileHTML=? WHERE CFDStatusID=2",
                       {bytes("<Comprobante sello=\"c2VsbG8=\" noCertificado=\"1\"/>"), bytes("<b>FOLIO FISCAL: </b>F<")});
    }
    void issuingProcess() { issueHandedOver(server()); }

    // Waits until a desk's upload holds its transaction on the server, or that desk has ended.
    void waitForUploadUnderWay(const std::atomic<bool>& deskEnded) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        const auto own = otherServerConnection();
        while (!deskEnded && std::chrono::steady_clock::now() < until) {
            if (uploadUnderWay(*own)) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    virtual bool uploadUnderWay(db::Connection& own) const {
        return remote ? own.scalar("SELECT count(*) FROM pg_locks WHERE locktype='advisory'").toLong() > 0
                      : stdfs::exists(serverFile() + "-journal");
    }
    static Variant bytes(const std::string& text) { return Variant(automation::Bytes(text.begin(), text.end())); }

    // A connection of its own to the server database, as another desk or the issuing process
    // has.
    db::ConnectionRef otherServerConnection() const {
        if (remote) return db::Connection::open(db::ConnectionDescription::parse(remote->connectionText()));
        return db::Connection::openFile(serverFile());
    }

    // A desk's run of the driver, in a thread of its own, while the test acts on the server.
    struct DeskRun {
        explicit DeskRun(const std::string& arguments)
            : thread([this, arguments] {
                  result = driver_support::run(arguments);
                  finished = true;
              }) {}
        ~DeskRun() {
            if (thread.joinable()) thread.join();
        }
        const driver_support::Result& join() {
            thread.join();
            return result;
        }
        driver_support::Result result;
        std::atomic<bool> finished = false;
        std::thread thread;
    };
    std::unique_ptr<DeskRun> processCFDAtADesk(const std::string& allIds) const {
        return std::make_unique<DeskRun>("--db " + hostFile() + " " + processCFDArguments(allIds));
    }
    // Waits until the server holds `rows` documents, or the desk's run has ended.
    void waitForServerRows(const DeskRun& desk, long rows) {
        while (!desk.finished && server().scalar("SELECT count(*) FROM docDocumentCFD").toLong() < rows)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }

    // The server's side of the driver's connection goes away: a PostgreSQL backend ended, a
    // SQLite file replaced by a copy of itself (taken under the write lock, so that no upload is
    // half in the copy).
    void endServerSide() {
        if (remote) return endOtherSessions(*remote);
        serverFileConnection.reset();
        const auto holder = db::Connection::openFile(serverFile());
        db::Transaction hold(*holder);
        replaceWithCopy(serverFile());
    }

    // The server database takes no new connection (or takes them again), as one stopped would.
    void closedToConnections(bool closed) const {
        db::Connection::open(db::ConnectionDescription::parse(pgtest::cluster().connectionText("postgres")))
            ->execute("ALTER DATABASE " + remote->name() + " ALLOW_CONNECTIONS " + (closed ? "false" : "true"));
    }

    // `count` invoices like 8001 (client, lines, not yet submitted) from key `first` on.
    void copiesOf8001(int first, int count) const {
        auto host = db::Connection::openFile(hostFile());
        host->executeScript("CREATE TEMP TABLE Invoice AS SELECT * FROM tvInvoices WHERE InvoiceID=8001;"
                            "CREATE TEMP TABLE Line AS SELECT * FROM tvInvoicesItems WHERE InvoiceID=8001;"
                            "UPDATE Line SET InvoiceItemID=NULL;");
        db::Transaction transaction(*host);
        for (int id = first; id < first + count; ++id) {
            host->executeScript("UPDATE Invoice SET InvoiceID=" + std::to_string(id) + "; UPDATE Line SET InvoiceID=" +
                                std::to_string(id) +
                                "; INSERT INTO tvInvoices SELECT * FROM Invoice;"
                                "INSERT INTO tvInvoicesItems SELECT * FROM Line;");
        }
        transaction.commit();
    }
    static std::string keys(int first, int count) {
        std::string ids;
        for (int id = first; id < first + count; ++id) ids += (ids.empty() ? "" : ",") + std::to_string(id);
        return ids;
    }
    static std::size_t boxesIn(const std::string& out) {
        std::size_t boxes = 0;
        for (std::size_t at = out.find("MSGBOX"); at != std::string::npos; at = out.find("MSGBOX", at + 1)) ++boxes;
        return boxes;
    }
    // Every invoice from `first` on has on the host the status the server holds (none: not
    // submitted); the number the server holds at `status`.
    int expectHostAgreesWithServer(int first, int count, int status) {
        auto host = db::Connection::openFile(hostFile());
        int atStatus = 0;
        for (int id = first; id < first + count; ++id) {
            const Variant onServer = serverRow(id, "CFDStatusID");
            EXPECT_EQ(host->scalar("SELECT CFDStatusID FROM tvInvoices WHERE InvoiceID=?", {Variant(id)}).numberOr(0),
                      onServer.numberOr(0))
                << id;
            if (onServer.numberOr(0) == status) ++atStatus;
        }
        return atStatus;
    }

    // Two users run ProcessCFD on the same 200 new invoices of one host database at once: each
    // waits a bounded time for the other's writes, says at most once that the other held
    // documents, and when both have ended every host status agrees with the server, which holds
    // one row of each.
    void twoRunsOfTheSameInvoicesAtOnce() {
        constexpr int Count = 200;
        copiesOf8001(9001, Count);
        const std::string ids = keys(9001, Count);

        driver_support::Result runs[2];
        std::thread other([&] { runs[1] = driver_support::run("--db " + hostFile() + " " + processCFDArguments(ids)); });
        runs[0] = driver_support::run("--db " + hostFile() + " " + processCFDArguments(ids));
        other.join();

        for (const auto& run : runs) {
            EXPECT_EQ(run.status, 0) << run.out;
            const std::size_t boxes = boxesIn(run.out);
            EXPECT_LE(boxes, 1u) << run.out;
            if (boxes == 1) {
                EXPECT_NE(run.out.find("Otro envío a facturación electrónica, de esta o de otra empresa"),
                          std::string::npos)
                    << run.out;
            }
            EXPECT_NE(run.out.find("RefreshGrid=True"), std::string::npos) << run.out;
        }
        EXPECT_EQ(expectHostAgreesWithServer(9001, Count, 2), Count);
        EXPECT_EQ(server().scalar("SELECT count(*) FROM docDocumentCFD").toLong(), Count);
    }

    // Company 8's desk uploads a long new invoice, and company 7's desk, once that upload holds
    // its lock on the server, runs 20 new ones: company 7's invoices go, none skipped, and company
    // 8's is handed over. (On a server engine company 8's transaction outlasts the five seconds a
    // lock is waited for.) Gives what each desk's run said.
    struct TwoCompanies {
        driver_support::Result company8;
        std::string company7;
    };
    TwoCompanies uploadBesideAnotherCompanysLongUpload() {
        server().execute("INSERT INTO orgBusinessEntity (BusinessEntityID, CFDOnTest, CFDRequestor, CFDI) VALUES "
                         "(8, 0, 'BBB010101BBB', 0)");
        const std::string otherHost = (folder() / "host-8.db").string();
        EXPECT_EQ(driver_support::run("new-db --layout ZVK9 --seed " + std::string(ADDIN_SOURCE_DIR) +
                                      "/tests/fixtures/seed/cfd_demo.sql " + otherHost)
                      .status,
                  0);
        {
            const auto host = db::Connection::openFile(otherHost);
            host->executeScript("UPDATE engParameters SET Value='8' WHERE Key='BusinessEntityID';"
                                "UPDATE tvInvoices SET CFDStatusID=1 WHERE InvoiceID=8001;"
                                "WITH RECURSIVE n(i) AS (SELECT 3 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                                std::to_string(remote ? LongInvoiceLines : LongInvoiceLinesOnSQLite) +
                                ") INSERT INTO tvInvoicesItems (InvoiceID, LineNbr, StockID, Quantity, Description, "
                                "\"Price Unit\", Total, VATPerc, \"Key\") SELECT 8001, i, 8501, 1, 'Tornillo 10 mm', 1, 1, "
                                "16, 'TOR-10' FROM n;");
        }
        copiesOf8001(9001, 20);
        driver_support::Result company8;
        std::atomic<bool> finished8 = false;
        std::thread desk8([&] {
            company8 = driver_support::run("--db " + otherHost + " " + processCFDArguments("8002"));
            finished8 = true;
        });
        // Company 8's upload holds its lock on the server before company 7's desk starts.
        waitForUploadUnderWay(finished8);
        const std::string company7 = processCFD(keys(9001, 20));
        desk8.join();

        EXPECT_EQ(company8.status, 0) << company8.out;
        EXPECT_EQ(boxesIn(company7), 0u) << company7;
        EXPECT_EQ(expectHostAgreesWithServer(9001, 20, 2), 20);
        EXPECT_EQ(server().scalar("SELECT CFDStatusID FROM docDocumentCFD WHERE BusinessEntityID=8 AND DocumentID=8001")
                      .toLong(),
                  2)
            << company8.out;
        return {company8, company7};
    }

    // The documents folder cannot be made: a file stands where it would be.
    void blockDocuments() const { std::ofstream(documents()) << "not a folder"; }
    void unblockDocuments() const { stdfs::remove(documents()); }

    std::string hostFile() const { return (folder() / "host.db").string(); }
    // The SQLite server's file, in a folder of its own (as on a share of the server's).
    stdfs::path serverFolder() const { return folder() / "server"; }
    std::string serverFile() const { return (serverFolder() / "cfd-server.db").string(); }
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

// Another desk holds the host database for seven seconds (past the five a lock is waited for)
// while the pull-back of 300 issued invoices brings their files in. No invoice is left done
// without its stamp data and unmarked: what the hold stopped is written not at all, and the box
// says the next update takes it (retrying helps); the next pull-back, once the hold has ended,
// leaves every invoice with its stamp data and detail row.
TEST_P(EngineDriver, PullBackUnderAHostHoldLeavesNoInvoiceIssuedWithoutItsStampData) {
    constexpr int Count = 300;
    copiesOf8001(9001, Count);
    EXPECT_EQ(processCFD(keys(9001, Count)), "RefreshGrid=True\n");
    issuingProcess();

    const auto desk = std::make_unique<DeskRun>("--db " + hostFile() + " Orrick.clsMain RefreshCFDStatusFromServer");
    const auto host = db::Connection::openFile(hostFile());
    const auto issuedOnHost = [&] {
        return host->scalar("SELECT count(*) FROM tvInvoices WHERE CFDStatusID=3 AND InvoiceID>=9001").toLong();
    };
    while (!desk->finished && issuedOnHost() < 30) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    bool held = false;
    if (!desk->finished) {
        db::Transaction hold(*host);
        held = true;
        std::this_thread::sleep_for(std::chrono::seconds(7));
    }
    const driver_support::Result& run = desk->join();
    EXPECT_TRUE(held) << "the pull-back ended before the host could be held";
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_LE(boxesIn(run.out), 1u) << run.out;
    EXPECT_EQ(run.out.find("Vuelva a intentarlo"), std::string::npos) << run.out;
    if (boxesIn(run.out) == 1) {
        EXPECT_NE(run.out.find("otro proceso tenía ocupada esta base de datos"), std::string::npos) << run.out;
    }
    // Done here means with the stamp data, or marked as still owing it.
    const std::string unmarked =
        "SELECT count(*) FROM tvInvoices WHERE CFDStatusID=3 AND (CFDSello Is Null OR CFDSello='') AND InvoiceID NOT "
        "IN (SELECT DocumentID FROM tvCFDFilesDue WHERE DocumentTypeID=5)";
    if (host->hasTable("tvCFDFilesDue")) {
        EXPECT_EQ(host->scalar(unmarked).toLong(), 0);
    } else {
        EXPECT_EQ(host->scalar("SELECT count(*) FROM tvInvoices WHERE CFDStatusID=3 AND (CFDSello Is Null OR "
                               "CFDSello='')")
                      .toLong(),
                  0);
    }

    EXPECT_EQ(pullBack(), "RefreshGrid=False\n");
    EXPECT_EQ(issuedOnHost(), Count);
    EXPECT_EQ(host->scalar("SELECT count(*) FROM tvInvoices i INNER JOIN tvInvoicesCFD d ON d.InvoiceID=i.InvoiceID "
                           "WHERE i.InvoiceID>=9001 AND i.CFDSello Is Not Null AND d.CFDSello Is Not Null AND "
                           "d.CFDIFolioFiscal='F'")
                  .toLong(),
              Count);
}

// A host upgraded from a version that left issued invoices waiting for their files (status 3, no
// stamp data, its note that it would try again; or no trace at all): one pull-back brings their
// data in.
TEST_P(EngineDriver, IssuedInvoicesAnEarlierVersionLeftWithoutTheirStampDataAreFinishedByOnePullBack) {
    EXPECT_EQ(processCFD("8001, 8002"), "RefreshGrid=True\n");
    issuingProcess();
    onHost("UPDATE tvInvoices SET CFDStatusID=3, CFDStatusCancelledID=0, InvoiceNumber=CAST(InvoiceID-7800 AS TEXT) "
           "WHERE InvoiceID IN (8001, 8002)");
    onHost("UPDATE tvInvoices SET CFDStatusError='El documento 8001 ya fue emitido en el servidor de CFD, pero no se "
           "pudieron traer sus archivos de timbre; se volverá a intentar en la siguiente actualización. No se encontró "
           "la carpeta.' WHERE InvoiceID=8001");
    EXPECT_EQ(pullBack(), "RefreshGrid=False\n");
    for (const int id : {8001, 8002}) {
        EXPECT_FALSE(invoice(id, "CFDSello").isNull()) << id;
        EXPECT_TRUE(invoice(id, "CFDStatusError").isNull()) << id;
        EXPECT_EQ(db::Connection::openFile(hostFile())
                      ->scalar("SELECT CFDIFolioFiscal FROM tvInvoicesCFD WHERE InvoiceID=?", {Variant(id)}),
                  Variant("F"))
            << id;
    }
    EXPECT_TRUE(stdfs::exists(documents() / "AAA010101AAA_Factura_A201.xml"));
}

// A cancellation of an invoice whose server row an earlier version stored with text the checks
// of today refuse (a control character in the client's street; on SQLite, which keeps no limit,
// an over-long name too): the cancellation writes none of that text, and goes.
TEST_P(EngineDriver, CancellationOfARowStoredWithTextTheChecksRefuseGoesToTheServer) {
    EXPECT_EQ(processCFD("8001"), "RefreshGrid=True\n");
    issuingProcess();
    EXPECT_EQ(pullBack(), "RefreshGrid=False\n");
    server().execute("UPDATE docDocumentCFD SET Street1=? WHERE DocumentID=8001", {Variant(std::string("Calle\x01 5"))});
    if (!remote)
        server().execute("UPDATE docDocumentCFD SET OfficialName1=? WHERE DocumentID=8001",
                         {Variant(std::string(300, 'N'))});
    onHost("UPDATE tvInvoices SET Canceled=1, CFDStatusCancelledID=NULL WHERE InvoiceID=8001");
    EXPECT_EQ(processCFD("8001"), "RefreshGrid=True\n");
    EXPECT_EQ(serverRow(8001, "CFDStatusCancelledID").toLong(), 2);
    EXPECT_EQ(invoice(8001, "CFDStatusCancelledID"), Variant(std::int16_t{2}));
    EXPECT_EQ(serverRow(8001, "Street1"), Variant(std::string("Calle\x01 5")));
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

// Another desk holds the document's lock on the server past the wait as a cancellation is sent:
// its transaction cannot begin. The run says another run held it; the cancellation stays queued
// (the issued document's status is no sign that another run sent it) and the next run sends it.
TEST_P(EngineDriver, CancellationWhoseTransactionCannotBeginStaysQueued) {
    EXPECT_EQ(processCFD("8001"), "RefreshGrid=True\n");
    issuingProcess();
    EXPECT_EQ(pullBack(), "RefreshGrid=False\n");
    onHost("UPDATE tvInvoices SET Canceled=1, CFDStatusCancelledID=NULL WHERE InvoiceID=8001");
    {
        const auto otherDesk = otherServerConnection();
        db::Transaction hold(*otherDesk, "docDocumentCFD/7/5/8001");
        const std::string out = processCFD("8001");
        EXPECT_NE(out.find("Otro envío a facturación electrónica, de esta o de otra empresa, estaba en curso al mismo "
                           "tiempo: el documento ID 8001, que no se procesó"),
                  std::string::npos)
            << out;
        EXPECT_EQ(invoice(8001, "CFDStatusCancelledID"), Variant(std::int16_t{1}));
        EXPECT_EQ(invoice(8001, "CFDStatusID"), Variant(std::int16_t{3}));
    }
    EXPECT_EQ(serverRow(8001, "CFDStatusCancelledID").numberOr(0), 0);
    EXPECT_EQ(processCFD("8001"), "RefreshGrid=True\n");
    EXPECT_EQ(invoice(8001, "CFDStatusCancelledID"), Variant(std::int16_t{2}));
    EXPECT_EQ(serverRow(8001, "CFDStatusCancelledID").toLong(), 2);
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

// The link drops as the first upload of a run asks for its commit, and the server cannot be
// opened again in that run: the run stops with one message that names the document whose outcome
// is unknown and every document not sent; those go back to what they were, and the next run
// sends them and finds out about the first.
TEST_P(EngineDriver, RunStoppedOnAnUnknownCommitOutcomeNamesEveryDocumentNotSent) {
    copiesOf8001(9001, 5);
    ::setenv("ADDIN_FAULT_POINT", "cfd-commit-lost", 1);
    const std::string out = processCFD("8001, 8002, " + keys(9001, 5));
    ::unsetenv("ADDIN_FAULT_POINT");
    EXPECT_EQ(boxesIn(out), 1u) << out;
    EXPECT_NE(out.find("MSGBOX Facturación electrónica | information | Se perdió la conexión con el servidor de "
                       "facturación electrónica "),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("No se sabe si el servidor de facturación electrónica recibió el documento (ID8001); el "
                       "siguiente envío lo comprobará. No se enviaron los documentos ID 8002, 9001, 9002, 9003, 9004, "
                       "9005, que quedan como estaban. Vuelva a intentarlo más tarde.\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(invoice(8001, "CFDStatusID"), Variant(std::int16_t{1}));
    for (const int id : {8002, 9001, 9005}) EXPECT_TRUE(invoice(id, "CFDStatusID").isNull()) << id;

    EXPECT_EQ(processCFD("8001, 8002, " + keys(9001, 5)), "RefreshGrid=True\n");
    for (const int id : {8001, 8002, 9001, 9002, 9003, 9004, 9005}) {
        EXPECT_EQ(invoice(id, "CFDStatusID"), Variant(std::int16_t{2})) << id;
        EXPECT_EQ(serverRow(id, "CFDStatusID").toLong(), 2) << id;
    }
}

// The server finds no room to write (a full disk; for a SQLite server, a full share of its file):
// the run stops at its first upload, which meets it, with one message in the clerk's words that
// names every document not sent; those stay as they were, and the next run sends them once there
// is room.
TEST_P(EngineDriver, ServerWithNoRoomLeftStopsTheRunWithOneMessageNamingTheDocumentsNotSent) {
    copiesOf8001(9001, 3);
    const std::string ids = "8001, 8002, " + keys(9001, 3);
    std::vector<std::string> environment;
    if (remote) {
        // Counted by a sequence, which a rollback does not take back.
        remote->conn().executeScript(
            "CREATE SEQUENCE writes_refused;"
            "CREATE FUNCTION no_room() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN PERFORM nextval('writes_refused'); "
            "RAISE EXCEPTION 'could not extend file: No space left on device' USING ERRCODE = 'disk_full'; END $$;"
            "CREATE TRIGGER no_room BEFORE INSERT OR UPDATE ON docDocumentCFD FOR EACH ROW EXECUTE FUNCTION no_room();");
    } else {
        environment = {"LD_PRELOAD=" ADDIN_SHARE_SHIM, "ADDIN_SHARE_FAULT=full",
                       "ADDIN_SHARE_FOLDER=" + serverFolder().string()};
    }
    const driver_support::Result run = processCFDWith(environment, ids);
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(boxesIn(run.out), 1u) << run.out;
    EXPECT_NE(run.out.find("MSGBOX Facturación electrónica | information | El envío a facturación electrónica se "
                           "detuvo. El disco "),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find(" está lleno; libere espacio y vuelva a intentar. No se enviaron los documentos ID 8001, "
                           "8002, 9001, 9002, 9003, que quedan como estaban.\n"),
              std::string::npos)
        << run.out;
    if (remote) EXPECT_EQ(server().scalar("SELECT nextval('writes_refused')").toLong(), 2) << "one upload tried";
    EXPECT_EQ(server().scalar("SELECT count(*) FROM docDocumentCFD").toLong(), 0);
    for (const int id : {8001, 8002, 9001, 9003}) EXPECT_TRUE(invoice(id, "CFDStatusID").isNull()) << id;

    if (remote) remote->conn().executeScript("DROP TRIGGER no_room ON docDocumentCFD;");
    EXPECT_EQ(processCFD(ids), "RefreshGrid=True\n");
    EXPECT_EQ(expectHostAgreesWithServer(9001, 3, 2), 3);
    for (const int id : {8001, 8002}) EXPECT_EQ(serverRow(id, "CFDStatusID").toLong(), 2) << id;
}

// A SQLite server's file that the desk may only read stops the run the same way, naming the file.
TEST_P(EngineDriver, ServerFileThatCannotBeWrittenStopsTheRunWithOneMessage) {
    if (remote) GTEST_SKIP() << "a server engine's database is read-only by its own settings";
    // The desk writes its host file, and only reads the server's.
    stdfs::permissions(folder(), stdfs::perms::all);
    stdfs::permissions(hostFile(), stdfs::perms::owner_read | stdfs::perms::owner_write | stdfs::perms::group_read |
                                       stdfs::perms::group_write | stdfs::perms::others_read | stdfs::perms::others_write);
    serverFileConnection.reset();
    driver_support::makeReadOnly(serverFile());
    const driver_support::Result run = driver_support::runAsOrdinaryUser("--db " + hostFile() + " " +
                                                                         processCFDArguments("8001, 8002"));
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(boxesIn(run.out), 1u) << run.out;
    EXPECT_NE(run.out.find("MSGBOX Facturación electrónica | information | El envío a facturación electrónica se "
                           "detuvo. No se puede escribir en la base de datos «" +
                           serverFile() + "»: el archivo, su carpeta o la unidad compartida en que está es de solo "
                           "lectura. Pida al administrador permiso de escritura y vuelva a intentar. No se enviaron los "
                           "documentos ID 8001, 8002, que quedan como estaban.\n"),
              std::string::npos)
        << run.out;
    for (const int id : {8001, 8002}) EXPECT_TRUE(invoice(id, "CFDStatusID").isNull()) << id;
}

// Refused before the upload, alike on both engines, naming the field the clerk edits; the rest
// of the run goes on.
TEST_P(EngineDriver, ClientNameLongerThanTheServerTakesIsRefusedBeforeTheUpload) {
    onHost("UPDATE tvClients SET Name=? WHERE ClientID=8601", {Variant(std::string(300, 'N'))});
    std::string out = processCFD("8001, 8002");
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    EXPECT_EQ(out.rfind("msgbox orrick | information | el documento 8001 no se envió: la razón social del cliente "
                        "(name) admite como máximo 200 caracteres",
                        0),
              0u)
        << out;
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 2) << out;
    EXPECT_TRUE(serverRow(8001, "DocumentCFDID").isNull());
    EXPECT_EQ(invoice(8001, "CFDStatusID"), Variant(std::int16_t{0}));
    EXPECT_EQ(serverRow(8002, "CFDStatusID").toLong(), 2);
}

// Each run waits a bounded time for the other's writes.
TEST_P(EngineDriver, TwoRunsOfTheSameInvoicesAtOnceEndAgreeingWithTheServer) { twoRunsOfTheSameInvoicesAtOnce(); }

// The demonstration's case: an invoice the CFDI component stamped (status 3, its fiscal folio
// and PAC in tvInvoicesCFD), whose earlier upload the CFD server refused. The pull-back and a run
// that selects it leave its status and stamp as they are, and nothing goes to the server to
// issue it; the run says once why.
TEST_P(EngineDriver, InvoiceStampedByTheCfdiComponentIsNotIssuedAgainBesideARefusedServerRow) {
    onHost("UPDATE tvInvoices SET CFDStatusID=3, CFDStatusCancelledID=0 WHERE InvoiceID=8002");
    onHost("INSERT INTO tvInvoicesCFD (InvoiceID, CFDSello, CFDIFolioFiscal, PAC) VALUES (8002, 'c2VsbG8gQ0ZESQ==', "
           "'AD2F6E8A-1B3C-4D5E-8F90-A1B2C3D4E5F6', 2)");
    server().execute("INSERT INTO docDocumentCFD (BusinessEntityID, DocumentID, DocumentTypeID, CFDStatusID, "
                     "CFDStatusCancelledID, CFDStatusError) VALUES (7, 8002, 5, -1, 0, 'RFC del receptor no válido')");

    EXPECT_EQ(pullBack(), "RefreshGrid=False\n");
    EXPECT_EQ(processCFD("8002"),
              "MSGBOX Facturación electrónica | information | El documento ID 8002 ya está timbrado como CFDI (tiene "
              "folio fiscal): el registro anterior que el servidor de facturación electrónica tiene de él no se toma "
              "en cuenta, y el documento no se modifica ni se vuelve a enviar.\nRefreshGrid=True\n");
    EXPECT_EQ(pullBack(), "RefreshGrid=False\n");

    EXPECT_EQ(invoice(8002, "CFDStatusID"), Variant(std::int16_t{3}));
    EXPECT_EQ(invoice(8002, "CFDStatusCancelledID"), Variant(std::int16_t{0}));
    EXPECT_TRUE(invoice(8002, "CFDStatusError").isNull());
    const auto host = db::Connection::openFile(hostFile());
    EXPECT_EQ(host->scalar("SELECT CFDIFolioFiscal FROM tvInvoicesCFD WHERE InvoiceID=8002"),
              Variant("AD2F6E8A-1B3C-4D5E-8F90-A1B2C3D4E5F6"));
    EXPECT_EQ(host->scalar("SELECT CFDSello FROM tvInvoicesCFD WHERE InvoiceID=8002"), Variant("c2VsbG8gQ0ZESQ=="));
    EXPECT_EQ(server().scalar("SELECT count(*) FROM docDocumentCFD WHERE DocumentID=8002").toLong(), 1);
    EXPECT_EQ(serverRow(8002, "CFDStatusID").toLong(), -1);
    EXPECT_EQ(server().scalar("SELECT count(*) FROM docDocumentCFDItem").toLong(), 0);
    EXPECT_EQ(server().scalar("SELECT Value FROM engParameter WHERE [Key] = 'CFDForceProcess'"), Variant("0"));
}

// Two desks: one runs ProcessCFD of one invoice while another's run of 400 uploads and the
// issuing process issues what is handed over. Each run says at most a little, never one box a
// document; once the issuing process has done and the statuses are pulled back, every host
// status agrees with the server.
TEST_P(EngineDriver, TwoDesksWithTheIssuingProcessBetweenThemEndAgreeingWithTheServer) {
    constexpr int Count = 400;
    copiesOf8001(9001, Count + 1);
    std::atomic<bool> stop = false;
    std::thread issuing([&] {
        const auto own = otherServerConnection();
        while (!stop) {
            issueHandedOver(*own);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        issueHandedOver(*own);
    });
    driver_support::Result deskB;
    std::thread runB([&] { deskB = driver_support::run("--db " + hostFile() + " " + processCFDArguments(keys(9001, Count))); });
    const auto watcher = otherServerConnection();
    while (watcher->scalar("SELECT count(*) FROM docDocumentCFD").toLong() < 40)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const driver_support::Result deskA =
        driver_support::run("--db " + hostFile() + " " + processCFDArguments(std::to_string(9001 + Count)));
    runB.join();
    stop = true;
    issuing.join();

    const driver_support::Result* desks[] = {&deskA, &deskB};
    for (const auto* run : desks) {
        EXPECT_EQ(run->status, 0) << run->out;
        EXPECT_LE(boxesIn(run->out), 2u) << run->out;
        EXPECT_NE(run->out.find("RefreshGrid=True"), std::string::npos) << run->out;
    }
    EXPECT_LE(boxesIn(pullBack()), 1u);
    EXPECT_EQ(expectHostAgreesWithServer(9001, Count + 1, 3), Count + 1);
}

// The server ends the link twice during a run of 1,000 invoices (a server restarted, an idle
// session ended): each time the run opens it anew and goes on. At most a few boxes; every
// invoice handed over or as it was; host and server agree.
TEST_P(EngineDriver, LinkEndedTwiceDuringARunOfAThousandIsReopenedEachTime) {
    constexpr int Count = 1000;
    copiesOf8001(9001, Count);
    const auto desk = processCFDAtADesk(keys(9001, Count));
    int ended = 0;
    for (const long at : {300L, 600L}) {
        waitForServerRows(*desk, at);
        if (!desk->finished) {
            endServerSide();
            ++ended;
        }
    }
    const driver_support::Result& run = desk->join();
    EXPECT_EQ(ended, 2) << "the run ended before the link could be ended twice";
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_LE(boxesIn(run.out), 2u) << run.out;
    EXPECT_NE(run.out.find("RefreshGrid="), std::string::npos) << run.out;
    const int handedOver = expectHostAgreesWithServer(9001, Count, 2);
    EXPECT_GE(handedOver, 600);
    EXPECT_EQ(server().scalar("SELECT count(*) FROM docDocumentCFD WHERE CFDStatusID <> 2").toLong(), 0);
}

// The server goes away for good during a run (the database closed to connections, its file taken
// away): the run cannot open it again and stops with one message naming it; what it handed over
// stays handed over, every other invoice stays as it was, and host and server agree.
TEST_P(EngineDriver, ServerGoneForGoodDuringARunStopsItWithOneMessage) {
    constexpr int Count = 400;
    copiesOf8001(9001, Count);
    const auto desk = processCFDAtADesk(keys(9001, Count));
    waitForServerRows(*desk, 100);
    const std::string away = serverFile() + ".away";
    try {
        if (remote) {
            closedToConnections(true);
            endOtherSessions(*remote);
        } else {
            serverFileConnection.reset();
            const auto holder = db::Connection::openFile(serverFile());
            db::Transaction hold(*holder);
            stdfs::rename(serverFile(), away);
        }
    } catch (const std::exception& e) {
        ADD_FAILURE() << e.what();
    }
    const driver_support::Result& run = desk->join();
    if (remote)
        closedToConnections(false);
    else
        stdfs::rename(away, serverFile());

    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(boxesIn(run.out), 1u) << run.out;
    EXPECT_NE(run.out.find("Se perdió la conexión con el servidor de facturación electrónica"), std::string::npos)
        << run.out;
    const int handedOver = expectHostAgreesWithServer(9001, Count, 2);
    EXPECT_GE(handedOver, 100);
    EXPECT_LT(handedOver, Count) << "the run ended before the server went away";
    EXPECT_EQ(server().scalar("SELECT count(*) FROM docDocumentCFD WHERE CFDStatusID <> 2").toLong(), 0);
}

// A server that cannot be opened (a closed port, a file in a missing folder) stops the run with
// one message that names the server, never its password; every invoice stays as it was.
TEST_P(EngineDriver, ServerThatCannotBeOpenedStopsTheRunWithOneMessage) {
    copiesOf8001(9001, 50);
    std::string shown;
    if (remote) {
        const pgtest::Cluster& c = pgtest::cluster();
        shown = "Driver=" + c.driver + ";Server=" + c.host + ";Port=1";
        ::setenv(ProfileKeys[0], shown.c_str(), 1);
    } else {
        shown = (folder() / "no-such-folder" / "cfd-server.db").string();
        ::setenv(ProfileKeys[0], shown.c_str(), 1);
    }
    ::setenv(ProfileKeys[3], "s3cret-Pa55", 1);
    const std::string out = processCFD("8001, 8002, " + keys(9001, 50));
    EXPECT_EQ(boxesIn(out), 1u) << out;
    // In Spanish to its end: the engine's own reason goes to the diagnostic log only.
    EXPECT_NE(out.find("MSGBOX Conexión al servidor de CFD | information | No se pudo conectar con el servidor de "
                       "facturación electrónica "),
              std::string::npos)
        << out;
    EXPECT_NE(out.find(remote ? "Port=1" : shown), std::string::npos) << out;
    EXPECT_NE(out.find(": no existe, no se puede leer o no aceptó la conexión. Revise la conexión y vuelva a "
                       "intentarlo; los documentos quedan como estaban.\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find("s3cret"), std::string::npos) << out;
    EXPECT_EQ(out.find("RefreshGrid=True"), std::string::npos) << out;
    const auto host = db::Connection::openFile(hostFile());
    EXPECT_EQ(host->scalar("SELECT count(*) FROM tvInvoices WHERE CFDStatusID IS NOT NULL AND InvoiceID <> 8005").toLong(), 0);
}

// An upload holds the lock of its one document.
TEST_P(EngineDriver, AnotherCompanysLongUploadDoesNotMakeThisCompanySkipItsInvoices) {
    uploadBesideAnotherCompanysLongUpload();
}

// The CFD server's unique index as the script for SQL Server makes it, under that engine's rule
// that Null values in a unique index are equal, on PostgreSQL (NULLS NOT DISTINCT). Company 8's
// long invoice's upload holds its transaction for eight seconds once its header is stored (a
// trigger of the server's sleeps there), longer than a lock is waited for; company 7's desk starts
// then.
class EngineDriverUnderSqlServersIndexRule : public EngineDriver {
protected:
    void SetUp() override {
        EngineDriver::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        ASSERT_EQ(remote->takeSqlServersUniqueIndexes(), 1);
        remote->conn().executeScript(
            "CREATE FUNCTION company_8_stored() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN IF NEW.BusinessEntityID = 8 "
            "AND NEW.DocumentID = 8001 AND NEW.CFDStatusID = -2 THEN PERFORM pg_sleep(8); END IF; RETURN NEW; END $$;"
            "CREATE TRIGGER company_8_stored AFTER UPDATE ON docDocumentCFD FOR EACH ROW EXECUTE FUNCTION "
            "company_8_stored();");
    }
    bool uploadUnderWay(db::Connection& own) const override {
        return own.scalar("SELECT count(*) FROM pg_stat_activity WHERE wait_event = 'PgSleep' AND datname = ?",
                          {Variant(remote->name())})
                   .toLong() > 0;
    }
};

// New documents of two companies uploaded at once both go through, neither waiting for the other:
// no row stands in the index with empty keys while its upload is under way.
TEST_P(EngineDriverUnderSqlServersIndexRule, NewDocumentsOfTwoCompaniesUploadedAtOnceBothGoThrough) {
    const TwoCompanies desks = uploadBesideAnotherCompanysLongUpload();
    EXPECT_EQ(boxesIn(desks.company8.out), 0u) << desks.company8.out;
}

// The index keeps one row per document: two runs of the same new invoices at once store each once.
TEST_P(EngineDriverUnderSqlServersIndexRule, TwoRunsOfTheSameNewInvoicesAtOnceStoreEachOnce) {
    twoRunsOfTheSameInvoicesAtOnce();
}

INSTANTIATE_TEST_SUITE_P(Engines, EngineDriverUnderSqlServersIndexRule, ::testing::Values(Engine::PostgreSQL),
                         engineName);

// A pull-back over a host of 5,000 invoices issued long ago, whose files came in before (done,
// their stamp data in their detail rows, no CFDSello of their own, as the first run after an
// upgrade finds them): none is visited, so none is asked of the server or written again.
TEST_P(EngineDriver, PullBackOfFiveThousandIssuedInvoicesVisitsNoneOfThem) {
    constexpr int First = 20001, Count = 5000;
    {
        const auto host = db::Connection::openFile(hostFile());
        db::Transaction transaction(*host);
        // Their stamp data came in long ago, into their detail rows, as the road brings it in.
        for (int id = First; id < First + Count; ++id) {
            host->execute("INSERT INTO tvInvoices (InvoiceID, InvoiceNumber, SeriesInvoiceNumber, Ticket, ClientID, "
                          "[Date Invoice], Currency, Total, CFDStatusID, CFDStatusCancelledID) VALUES (?, ?, 'A', 0, 8601, "
                          "#2026-12-01#, 'MXN', 116, 3, 0)",
                          {Variant(id), Variant(std::to_string(id - 20000))});
            host->execute("INSERT INTO tvInvoicesCFD (InvoiceID, CFDFileXML, CFDSello) VALUES (?, "
                          "'<Comprobante sello=\"eA==\"/>', 'eA==')",
                          {Variant(id)});
        }
        transaction.commit();
    }
    {
        const auto own = otherServerConnection();
        db::Transaction transaction(*own);
        for (int id = First; id < First + Count; ++id)
            own->execute("INSERT INTO docDocumentCFD (BusinessEntityID, DocumentID, DocumentTypeID, CFDStatusID, "
                         "CFDStatusCancelledID, CFDFolio, CFDSerial, CFDFileXML, CFDFileHTML) VALUES (7, ?, 5, 3, 0, "
                         "77777, 'A', ?, ?)",
                         {Variant(id), bytes("<Comprobante sello=\"eA==\"/>"), bytes("<b>FOLIO FISCAL: </b>F<")});
        transaction.commit();
    }
    EXPECT_EQ(pullBack(), "RefreshGrid=False\n");
    const auto host = db::Connection::openFile(hostFile());
    EXPECT_EQ(host->scalar("SELECT count(*) FROM tvInvoices WHERE InvoiceNumber='77777'").toLong(), 0);
    EXPECT_EQ(host->scalar("SELECT count(*) FROM tvInvoicesCFD WHERE CFDIFolioFiscal Is Not Null").toLong(), 0);
    EXPECT_FALSE(stdfs::exists(documents()) && !stdfs::is_empty(documents()));
}

INSTANTIATE_TEST_SUITE_P(Engines, EngineDriver, ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
}  // namespace cfdtest
