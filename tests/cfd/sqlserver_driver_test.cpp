// The CFD road through the host driver with the CFD server on SQL Server: the server database is
// reached through the tests' ODBC driver that answers as that engine
// (tests/support/fake_sqlserver_odbc), which records every statement it is given, refuses what
// the engine refuses (its driver.cpp says what) and answers the write lock as the test chooses. Uploads and cancellations send each write transaction as
// BEGIN TRANSACTION, the lock, the writes, COMMIT TRANSACTION, one statement at a time; a busy
// lock leaves the documents queued; a refused lock or login is told in the clerk's words.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/db/connection.h"
#include "tests/support/driver.h"
#include "tests/support/driver_fixture.h"
#include "tests/support/fake_sqlserver_odbc/fake_sqlserver.h"
#include "tests/support/test_files.h"

namespace cfdtest {
namespace {

using automation::Variant;

constexpr const char* ProfileKeys[] = {"ADDIN_ORRICK_CFDSERVER1_DATASOURCE", "ADDIN_ORRICK_CFDSERVER1_USERID",
                                       "ADDIN_ORRICK_CFDSERVER1_PASSWORD"};

bool isLockCall(const std::string& text) { return text == "{? = call sp_getapplock(?, ?, ?)}"; }

// The write transactions among the statements sent: from each BEGIN TRANSACTION to the statement
// that ends it.
std::vector<std::vector<std::string>> transactions(const std::vector<std::string>& sent) {
    std::vector<std::vector<std::string>> out;
    bool open = false;
    for (const std::string& text : sent) {
        if (text == "BEGIN TRANSACTION") {
            out.emplace_back();
            open = true;
        }
        if (open) out.back().push_back(text);
        if (text == "COMMIT TRANSACTION" || text == "IF @@TRANCOUNT > 0 ROLLBACK TRANSACTION") open = false;
    }
    return out;
}

class SqlServerDriver : public driver_support::DriverTest {
protected:
    SqlServerDriver() : DriverTest("cfd-sqlserver-driver") {}

    void SetUp() override {
        DriverTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_EQ(driver_support::run("new-db --layout SERVER " + serverFile()).status, 0);
        server()->execute("INSERT INTO orgBusinessEntity (BusinessEntityID, CFDOnTest, CFDRequestor, CFDI) VALUES "
                          "(7, 0, 'AAA010101AAA', 0)");
        // The maker's server keeps triggers of its own on the tables the upload writes.
        for (const char* table : {"docDocumentCFD", "docDocumentCFDItem"})
            server()->execute(std::string("CREATE TRIGGER ") + table + "_Audit AFTER INSERT ON " + table +
                              " BEGIN SELECT 1; END");
        test_files::writeBytes(serverFile() + ".password", "Pa55-word\n");
        answerLockWith(0);
        ::setenv(ProfileKeys[1], "cfd", 1);
        ::setenv(ProfileKeys[2], "Pa55-word", 1);
        const auto created = driver_support::run("new-db --layout ZVK9 --seed " + std::string(ADDIN_SOURCE_DIR) +
                                                 "/tests/fixtures/seed/cfd_demo.sql " + hostFile());
        ASSERT_EQ(created.status, 0) << created.out;
        onHost("INSERT INTO engParameters ([Key], [Value]) VALUES ('CFDDocumentsPath', ?)",
               {Variant((folder() / "CFD").string() + "/")});
    }
    void TearDown() override {
        for (const char* key : ProfileKeys) ::unsetenv(key);
        DriverTest::TearDown();
    }

    // What sp_getapplock answers inside a transaction from the next run on.
    void answerLockWith(int code) const { reachServerAs({serverFile(), recordFile(), code}); }
    // The server's data file (1105), the disk it grows on (1101) or its transaction log (9002) is
    // full from the next run on.
    void fillServerFile(int number) const { reachServerAs({serverFile(), recordFile(), 0, number}); }
    void reachServerAs(const fake_sqlserver::Options& options) const {
        ::setenv(ProfileKeys[0], fake_sqlserver::connectionText(options).c_str(), 1);
    }

    std::string orrick(const std::string& arguments) const {
        const auto r = driver_support::run("--db " + hostFile() + " " + arguments);
        EXPECT_EQ(r.status, 0) << r.out;
        return r.out;
    }
    std::string processCFD(const std::string& allIds) const {
        return orrick("--set ModuleID=6 --set " + driver_support::quote("AllIDs=" + allIds) +
                      " Orrick.clsMain ExecuteFunction ProcessCFD");
    }
    std::string pullBack() const { return orrick("Orrick.clsMain RefreshCFDStatusFromServer"); }

    void onHost(const std::string& sql, const std::vector<Variant>& params = {}) const {
        db::Connection::openFile(hostFile())->execute(sql, params);
    }
    Variant invoice(int id, const std::string& column) const {
        return db::Connection::openFile(hostFile())
            ->scalar("SELECT [" + column + "] FROM tvInvoices WHERE InvoiceID=?", {Variant(id)});
    }
    // The server's database file itself, beside the driver.
    db::ConnectionRef server() const { return db::Connection::openFile(serverFile()); }
    Variant serverRow(int id, const std::string& column) const {
        return server()->scalar("SELECT " + column +
                                    " FROM docDocumentCFD WHERE BusinessEntityID=7 AND DocumentTypeID=5 AND DocumentID=?",
                                {Variant(id)});
    }
    // The issuing process: every handed-over document is issued.
    void issuingProcess() const {
        const std::string xml = "<Comprobante sello=\"c2VsbG8=\" noCertificado=\"1\"/>", html = "<b>FOLIO FISCAL: </b>F<";
        server()->execute("UPDATE docDocumentCFD SET CFDStatusID=3, CFDFolio=DocumentID-7800, CFDSerial='A', "
                          "CFDFileXML=?, CFDFileHTML=? WHERE CFDStatusID=2",
                          {Variant(automation::Bytes(xml.begin(), xml.end())),
                           Variant(automation::Bytes(html.begin(), html.end()))});
    }
    // An issued invoice marked cancelled, its cancellation not yet queued.
    void issuedAndMarkedCancelled(int id) {
        EXPECT_EQ(processCFD(std::to_string(id)), "RefreshGrid=True\n");
        issuingProcess();
        EXPECT_EQ(pullBack(), "RefreshGrid=False\n");
        ASSERT_EQ(invoice(id, "CFDStatusID"), Variant(std::int16_t{3}));
        onHost("UPDATE tvInvoices SET Canceled=1, CFDStatusCancelledID=NULL WHERE InvoiceID=?", {Variant(id)});
    }

    // Every value of the rows the query reads on the server, row after row.
    std::vector<Variant> serverValues(const std::string& query) const {
        const auto connection = server();
        auto rows = connection->openRecordset(query, db::CursorKind::ForwardOnly, db::LockKind::ReadOnly);
        std::vector<Variant> values;
        for (; !rows->eof(); rows->moveNext())
            for (std::size_t i = 0; i < rows->fieldCount(); ++i) values.push_back(rows->value(i));
        return values;
    }

    // The statements sent since the last call.
    std::vector<std::string> sent() {
        auto all = fake_sqlserver::recorded(recordFile());
        std::vector<std::string> fresh(all.begin() + static_cast<long>(seen), all.end());
        seen = all.size();
        return fresh;
    }
    // Every write transaction sent since the last call is BEGIN TRANSACTION, the lock, at least
    // one write, COMMIT TRANSACTION; every statement is one statement. Returns how many there were.
    std::size_t expectWellFormedWrites() {
        const auto texts = sent();
        for (const std::string& text : texts) EXPECT_TRUE(fake_sqlserver::isOneStatementOrNewRowsInsert(text)) << text;
        const auto written = transactions(texts);
        for (const auto& t : written) {
            if (t.size() < 4 || !isLockCall(t[1])) {
                ADD_FAILURE() << "no lock, or no write, in: " << t.front() << " ... " << t.back();
                continue;
            }
            const auto firstWrite = std::find_if(t.begin() + 1, t.end(), [](const std::string& s) { return !isLockCall(s); });
            EXPECT_TRUE(std::none_of(firstWrite, t.end(), isLockCall));
            EXPECT_EQ(t.back(), "COMMIT TRANSACTION");
        }
        return written.size();
    }

    std::string hostFile() const { return (folder() / "host.db").string(); }
    std::string serverFile() const { return (folder() / "cfd-server.db").string(); }
    std::string recordFile() const { return (folder() / "sent.log").string(); }
    std::size_t seen = 0;
};

TEST_F(SqlServerDriver, UploadPullBackAndCancellationReachTheEngineInsideExplicitTransactions) {
    EXPECT_EQ(processCFD("8001, 8002"), "RefreshGrid=True\n");
    EXPECT_EQ(expectWellFormedWrites(), 2u);  // one upload each
    for (const int id : {8001, 8002}) {
        EXPECT_EQ(invoice(id, "CFDStatusID"), Variant(std::int16_t{2})) << id;
        EXPECT_EQ(serverRow(id, "CFDStatusID").toLong(), 2) << id;
    }
    EXPECT_EQ(server()->scalar("SELECT count(*) FROM docDocumentCFDItem").toLong(), 3);
    EXPECT_EQ(server()->scalar("SELECT [Value] FROM engParameter WHERE [Key] = 'CFDForceProcess'"), Variant("1"));

    issuingProcess();
    EXPECT_EQ(pullBack(), "RefreshGrid=False\n");
    for (const int id : {8001, 8002}) {
        EXPECT_EQ(invoice(id, "CFDStatusID"), Variant(std::int16_t{3})) << id;
        EXPECT_EQ(invoice(id, "InvoiceNumber"), Variant(std::to_string(id - 7800))) << id;
    }
    EXPECT_TRUE(std::filesystem::exists(folder() / "CFD" / "AAA010101AAA_Factura_A201.xml"));
    expectWellFormedWrites();

    onHost("UPDATE tvInvoices SET Canceled=1, CFDStatusCancelledID=NULL WHERE InvoiceID IN (8001, 8002)");
    EXPECT_EQ(processCFD("8001, 8002"), "RefreshGrid=True\n");
    EXPECT_EQ(expectWellFormedWrites(), 2u);
    for (const int id : {8001, 8002}) {
        EXPECT_EQ(invoice(id, "CFDStatusCancelledID"), Variant(std::int16_t{2})) << id;
        EXPECT_EQ(serverRow(id, "CFDStatusCancelledID").toLong(), 2) << id;
    }
}

// New invoices reach a server that refuses what SQL Server refuses (a character parameter into a
// binary column, Null included; an OUTPUT without INTO beside a trigger; a value for an identity
// column): their rows are stored with the files nobody set left Null, and handed over. The issuing
// process gives one its files, another its XML alone, and refuses a third; the pull-back brings
// each back as the server has it (the one without its HTML owes it, in the clerk's words), and
// the one refused, sent again, rewrites its row, keeping the files the server holds. A
// cancellation reaches the server too.
TEST_F(SqlServerDriver, NewInvoicesWithAndWithoutTheirFilesReachTheServerAndTheHostAgreesWithIt) {
    const std::vector<int> ids = {8001, 8002, 8003};
    onHost("UPDATE tvInvoices SET Ticket=0 WHERE InvoiceID=8003");  // a ticket is not sent
    EXPECT_EQ(processCFD("8001, 8002, 8003"), "RefreshGrid=True\n");
    EXPECT_EQ(expectWellFormedWrites(), 3u);
    for (const int id : ids) {
        SCOPED_TRACE(id);
        EXPECT_EQ(invoice(id, "CFDStatusID"), Variant(std::int16_t{2}));
        EXPECT_EQ(serverRow(id, "CFDStatusID").toLong(), 2);
        for (const char* file : {"CFDFileXML", "CFDFileHTML", "CFDFilePDF"}) EXPECT_TRUE(serverRow(id, file).isNull());
    }
    for (const int id : ids)
        EXPECT_GT(server()->scalar("SELECT count(*) FROM docDocumentCFDItem i JOIN docDocumentCFD d ON "
                                   "d.DocumentCFDID = i.DocumentCFDID WHERE d.DocumentID = ?",
                                   {Variant(id)}).toLong(), 0) << id;

    const std::string xml = "<Comprobante sello=\"c2VsbG8=\" noCertificado=\"1\"/>", html = "<b>FOLIO FISCAL: </b>F<";
    const automation::Bytes xmlBytes(xml.begin(), xml.end()), htmlBytes(html.begin(), html.end());
    server()->execute("UPDATE docDocumentCFD SET CFDStatusID=3, CFDFolio=201, CFDSerial='A', CFDFileXML=?, "
                      "CFDFileHTML=?, CFDFilePDF=? WHERE DocumentID=8001",
                      {Variant(xmlBytes), Variant(htmlBytes), Variant(automation::Bytes{'%', 'P', 'D', 'F'})});
    server()->execute("UPDATE docDocumentCFD SET CFDStatusID=3, CFDFolio=202, CFDSerial='A', CFDFileXML=? WHERE "
                      "DocumentID=8002",
                      {Variant(xmlBytes)});
    server()->execute("UPDATE docDocumentCFD SET CFDStatusID=-1, CFDStatusError='RFC del receptor no válido', "
                      "CFDFileXML=? WHERE DocumentID=8003",
                      {Variant(xmlBytes)});
    // The one whose HTML is not in is issued, and owes its files to the next pull-back.
    EXPECT_EQ(pullBack(), "MSGBOX SetCFDStatus | information | El documento 8002 ya fue emitido en el servidor de CFD, "
                          "pero no se pudieron traer sus archivos de timbre; se volverá a intentar en la siguiente "
                          "actualización. El servidor de CFD todavía no tiene el archivo HTML del documento\n"
                          "RefreshGrid=False\n");
    EXPECT_EQ(invoice(8001, "CFDStatusID"), Variant(std::int16_t{3}));
    EXPECT_EQ(invoice(8001, "InvoiceNumber"), Variant("201"));
    EXPECT_EQ(invoice(8002, "CFDStatusID"), Variant(std::int16_t{3}));
    EXPECT_EQ(invoice(8002, "InvoiceNumber"), Variant("202"));
    EXPECT_EQ(invoice(8003, "CFDStatusID"), Variant(std::int16_t{-1}));
    EXPECT_EQ(invoice(8003, "CFDStatusError"), Variant("RFC del receptor no válido"));
    EXPECT_TRUE(std::filesystem::exists(folder() / "CFD" / "AAA010101AAA_Factura_A201.xml"));

    // Sent again: the row the server has is rewritten, its files kept.
    EXPECT_EQ(processCFD("8003"), "RefreshGrid=True\n");
    EXPECT_EQ(invoice(8003, "CFDStatusID"), Variant(std::int16_t{2}));
    EXPECT_EQ(serverRow(8003, "CFDStatusID").toLong(), 2);
    EXPECT_EQ(serverRow(8003, "CFDFileXML"), Variant(xmlBytes));
    EXPECT_EQ(server()->scalar("SELECT count(*) FROM docDocumentCFD").toLong(), 3);

    onHost("UPDATE tvInvoices SET Canceled=1, CFDStatusCancelledID=NULL WHERE InvoiceID=8001");
    EXPECT_EQ(processCFD("8001"), "RefreshGrid=True\n");
    EXPECT_EQ(invoice(8001, "CFDStatusCancelledID"), Variant(std::int16_t{2}));
    EXPECT_EQ(serverRow(8001, "CFDStatusCancelledID").toLong(), 2);
    expectWellFormedWrites();
}

// The maker's server keeps triggers on both tables the upload writes, for every insert, update and
// delete, that return what SQL Server gives a client of a trigger without SET NOCOUNT ON: the
// count of a first statement that changes no row, then a row of their own (1, the key of another
// company's document). New invoices are stored under the keys their inserts gave, each save
// reaches its own row, one refused is sent again over its row, and the other company's document
// and its line are left as they were.
TEST_F(SqlServerDriver, NewDocumentsUploadBesideTriggersThatReturnRowsAndNoOtherRowChanges) {
    const auto sqlite = server();
    sqlite->execute("INSERT INTO orgBusinessEntity (BusinessEntityID, CFDOnTest, CFDRequestor, CFDI) VALUES (8, 0, "
                    "'BBB010101BBB', 0)");
    sqlite->execute("INSERT INTO docDocumentCFD (BusinessEntityID, DocumentID, DocumentTypeID, OfficialName1, Total, "
                    "CFDStatusID, CFDStatusCancelledID, CFDFolio, CFDSerial) VALUES (8, 8001, 5, 'Cliente de otra "
                    "empresa', 116, 3, 0, 77, 'B')");
    sqlite->execute("INSERT INTO docDocumentCFDItem (DocumentCFDID, Quantity, Description, UnitPrice, Total) VALUES "
                    "(1, 1, 'Servicio', 100, 100)");
    ASSERT_EQ(sqlite->scalar("SELECT DocumentCFDID FROM docDocumentCFD WHERE BusinessEntityID=8").toLong(), 1);
    for (const char* table : {"docDocumentCFD", "docDocumentCFDItem"})
        for (const char* event : {"INSERT", "UPDATE", "DELETE"})
            sqlite->execute(std::string("CREATE TRIGGER ") + table + "_" + event + "_Log AFTER " + event + " ON " +
                            table + " BEGIN UPDATE engParameter SET \"Value\" = \"Value\" WHERE \"Key\" = 'ninguna'; "
                                    "SELECT 1; END");
    const std::string otherCompany = "SELECT * FROM docDocumentCFD WHERE BusinessEntityID <> 7";
    const std::string otherLines = "SELECT * FROM docDocumentCFDItem WHERE DocumentCFDID = 1";
    const std::vector<Variant> otherRow = serverValues(otherCompany), otherLine = serverValues(otherLines);

    EXPECT_EQ(processCFD("8001, 8002"), "RefreshGrid=True\n");
    for (const int id : {8001, 8002}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(invoice(id, "CFDStatusID"), Variant(std::int16_t{2}));
        EXPECT_EQ(serverRow(id, "CFDStatusID").toLong(), 2);
        EXPECT_EQ(serverRow(id, "UserName"), Variant("admin"));
        EXPECT_EQ(serverRow(id, "Total").toDouble(), invoice(id, "Total").toDouble());
        EXPECT_GT(server()->scalar("SELECT count(*) FROM docDocumentCFDItem i JOIN docDocumentCFD d ON d.DocumentCFDID "
                                   "= i.DocumentCFDID WHERE d.BusinessEntityID = 7 AND d.DocumentID = ?",
                                   {Variant(id)}).toLong(), 0);
    }
    EXPECT_EQ(server()->scalar("SELECT count(*) FROM docDocumentCFD").toLong(), 3);

    // Refused by the issuing process, sent again: its row and lines are rewritten where they are.
    server()->execute("UPDATE docDocumentCFD SET CFDStatusID=-1, CFDStatusError='RFC del receptor no válido' WHERE "
                      "BusinessEntityID=7 AND DocumentID=8002");
    EXPECT_EQ(pullBack(), "RefreshGrid=False\n");
    ASSERT_EQ(invoice(8002, "CFDStatusID"), Variant(std::int16_t{-1}));
    const Variant key = serverRow(8002, "DocumentCFDID");
    EXPECT_EQ(processCFD("8002"), "RefreshGrid=True\n");
    EXPECT_EQ(invoice(8002, "CFDStatusID"), Variant(std::int16_t{2}));
    EXPECT_EQ(serverRow(8002, "CFDStatusID").toLong(), 2);
    EXPECT_EQ(serverRow(8002, "DocumentCFDID"), key);
    EXPECT_EQ(server()->scalar("SELECT count(*) FROM docDocumentCFD").toLong(), 3);

    EXPECT_EQ(serverValues(otherCompany), otherRow);
    EXPECT_EQ(serverValues(otherLines), otherLine);
    EXPECT_EQ(server()->scalar("SELECT count(*) FROM docDocumentCFDItem WHERE DocumentCFDID = 1").toLong(), 1);
}

// The server's data file, the disk it grows on or its transaction log is full: the run stops at
// its first upload with one message in the clerk's words, as a full disk under any engine, naming
// every document not sent; nothing reaches the server, the invoices stay as they were and are sent
// once there is room.
TEST_F(SqlServerDriver, AFullDataFileOrLogStopsTheRunWithOneMessageAndNothingIsSent) {
    for (const int number : {1105, 1101, 9002}) {
        SCOPED_TRACE(number);
        fillServerFile(number);
        sent();
        // One box; the engine's own text goes to the diagnostic log alone.
        const std::string out = processCFD("8001, 8002");
        EXPECT_NE(out.find("MSGBOX Facturación electrónica | information | El envío a facturación electrónica se "
                           "detuvo. El disco está lleno; libere espacio y vuelva a intentar. No se enviaron los "
                           "documentos ID 8001, 8002, que quedan como estaban.\n"),
                  std::string::npos)
            << out;
        EXPECT_EQ(out.find("MSGBOX"), out.rfind("MSGBOX")) << out;
        EXPECT_EQ(transactions(sent()).size(), 1u);
        for (const int id : {8001, 8002}) EXPECT_EQ(invoice(id, "CFDStatusID").numberOr(0), 0) << id;
        EXPECT_EQ(server()->scalar("SELECT count(*) FROM docDocumentCFD").toLong(), 0);
    }
    answerLockWith(0);
    EXPECT_EQ(processCFD("8001, 8002"), "RefreshGrid=True\n");
    for (const int id : {8001, 8002}) EXPECT_EQ(serverRow(id, "CFDStatusID").toLong(), 2) << id;
}

// The lock not granted within the wait (-1) or this session chosen to break a deadlock (-3): a
// busy server. The run says so in its busy words, writes nothing on the server, marks nothing as
// sent, and leaves uploads and cancellations queued for the next run.
TEST_F(SqlServerDriver, BusyLockLeavesUploadsAndCancellationsQueuedWithNothingWritten) {
    issuedAndMarkedCancelled(8001);
    for (const int answer : {-1, -3}) {
        SCOPED_TRACE(answer);
        answerLockWith(answer);
        sent();
        const std::string out = processCFD("8001, 8002");
        EXPECT_EQ(out,
                  "MSGBOX Facturación electrónica | information | Otro envío a facturación electrónica, de esta o de "
                  "otra empresa, estaba en curso al mismo tiempo: los documentos ID 8001, 8002, que no se procesaron "
                  "en esta ocasión. Vuelva a intentarlo cuando termine.\nRefreshGrid=True\n");
        const auto texts = sent();
        for (const auto& t : transactions(texts)) {
            ASSERT_EQ(t.size(), 3u);
            EXPECT_TRUE(isLockCall(t[1])) << t[1];
            EXPECT_EQ(t[2], "IF @@TRANCOUNT > 0 ROLLBACK TRANSACTION");
        }
        EXPECT_TRUE(serverRow(8002, "CFDStatusID").isNull());
        EXPECT_EQ(serverRow(8001, "CFDStatusCancelledID").numberOr(0), 0);
        EXPECT_EQ(invoice(8002, "CFDStatusID"), Variant(std::int16_t{1}));
        EXPECT_EQ(invoice(8001, "CFDStatusCancelledID"), Variant(std::int16_t{1}));
        EXPECT_EQ(invoice(8001, "CFDStatusID"), Variant(std::int16_t{3}));
    }
    answerLockWith(0);
    EXPECT_EQ(processCFD("8001, 8002"), "RefreshGrid=True\n");
    EXPECT_EQ(invoice(8002, "CFDStatusID"), Variant(std::int16_t{2}));
    EXPECT_EQ(invoice(8001, "CFDStatusCancelledID"), Variant(std::int16_t{2}));
    EXPECT_EQ(serverRow(8001, "CFDStatusCancelledID").toLong(), 2);
}

// A lock the engine refuses (-999) is an error of its own, told in Spanish, never as busy: the
// upload goes back to "not submitted"; the cancellation stays queued for the next run, its issue
// untouched, and is told as its own failure, not as another run's.
TEST_F(SqlServerDriver, RefusedLockIsToldAsItsOwnErrorAndTheCancellationStaysQueued) {
    issuedAndMarkedCancelled(8001);
    answerLockWith(-999);
    const std::string refused = "MSGBOX Orrick | information | El servidor de la base de datos rechazó la petición de "
                                "exclusividad para escribir (respuesta -999), así que no se guardó nada. Avise al "
                                "administrador del servidor.\n";
    EXPECT_EQ(processCFD("8001, 8002"), refused + refused + "RefreshGrid=True\n");
    EXPECT_EQ(server()->scalar("SELECT count(*) FROM docDocumentCFD WHERE DocumentID=8002").toLong(), 0);
    EXPECT_EQ(invoice(8002, "CFDStatusID"), Variant(std::int16_t{0}));
    EXPECT_EQ(invoice(8001, "CFDStatusCancelledID"), Variant(std::int16_t{1}));
    EXPECT_EQ(invoice(8001, "CFDStatusID"), Variant(std::int16_t{3}));
    EXPECT_EQ(serverRow(8001, "CFDStatusCancelledID").numberOr(0), 0);

    answerLockWith(0);
    EXPECT_EQ(processCFD("8001"), "RefreshGrid=True\n");
    EXPECT_EQ(invoice(8001, "CFDStatusCancelledID"), Variant(std::int16_t{2}));
}

TEST_F(SqlServerDriver, RefusedLoginTellsTheClerkToCheckTheServersUserAndPassword) {
    ::setenv(ProfileKeys[2], "Wr0ng-Pa55", 1);
    const std::string out = processCFD("8001");
    EXPECT_NE(out.find("MSGBOX Conexión al servidor de CFD | information | No se pudo conectar con el servidor de "
                       "facturación electrónica "),
              std::string::npos)
        << out;
    EXPECT_NE(out.find(": no aceptó el usuario ni la contraseña. Revise el usuario y la contraseña del servidor de CFD "
                       "en la configuración del componente y vuelva a intentarlo; los documentos quedan como "
                       "estaban.\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find("Wr0ng"), std::string::npos) << out;
    EXPECT_TRUE(invoice(8001, "CFDStatusID").isNull());
}

}  // namespace
}  // namespace cfdtest
