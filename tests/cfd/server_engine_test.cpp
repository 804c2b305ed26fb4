// The main path of the CFD road on each engine the server database can live on: the embedded
// SQLite file and a PostgreSQL server reached through ODBC (the throwaway cluster of the CTest
// fixture). ProcessCFD uploads two invoices, the issuing process is played by statements on
// the server, and RefreshCFDStatusFromServer brings the outcome back to the host.
#include <cctype>
#include <cstdlib>
#include <filesystem>

#include "platform/config/config.h"
#include "platform/runtime/date.h"
#include "tests/cfd/cfd_fixture.h"
#include "tests/cfd/server_engines.h"
#include "tests/support/postgresql/cluster.h"
#include "tests/fixtures/db_fixture.h"
#include "tests/support/fake_sqlserver_odbc/fake_sqlserver.h"
#include "tests/support/test_files.h"

namespace cfdtest {
namespace {

using automation::Variant;

class CfdServerEngine : public CfdTest, public ::testing::WithParamInterface<Engine> {
protected:
    void SetUp() override {
        CfdTest::SetUp();
        if (GetParam() != Engine::PostgreSQL) {
            // The same empty server as the other engine's: only the company.
            server->conn().execute("DELETE FROM docDocumentCFD");
            // The same file, reached through the driver that answers as SQL Server.
            if (GetParam() == Engine::SqlServer) {
                test_files::writeBytes(server->path() + ".password", "Pa55-word");
                config::set("Orrick", "CFDServer1.DataSource",
                            fake_sqlserver::connectionText({server->path(), server->path() + ".sent", 0}));
                config::set("Orrick", "CFDServer1.UserID", "cfd");
                config::set("Orrick", "CFDServer1.Password", "Pa55-word");
            }
            return;
        }
        SKIP_WITHOUT_POSTGRESQL();
        remote = std::make_unique<pgtest::ServerDatabase>();
        remote->conn().execute("INSERT INTO orgBusinessEntity (BusinessEntityID, CFDOnTest, CFDRequestor, CFDI) "
                               "VALUES (7, 0, 'AAA010101AAA', 0)");
        // The profile as a user writes it: the driver's text, then the catalog and the account.
        const pgtest::Cluster& c = pgtest::cluster();
        config::set("Orrick", "CFDServer1.DataSource", c.serverText());
        config::set("Orrick", "CFDServer1.InitialCatalog", remote->name());
        config::set("Orrick", "CFDServer1.UserID", c.user);
        config::set("Orrick", "CFDServer1.Password", c.password);
    }
    void TearDown() override {
        CfdTest::TearDown();  // releases the component's server connection first
        replacedFile.reset();
        remote.reset();
    }

    // The server database, written to in the Access dialect on either engine.
    db::Connection& serverConn() {
        if (remote) return remote->conn();
        return replacedFile ? *replacedFile : server->conn();
    }
    Variant onServer(const std::string& sql, const std::vector<Variant>& params = {}) {
        return serverConn().scalar(sql, params);
    }
    Variant invoice(std::int32_t id, const std::string& column) { return host("tvInvoices", "InvoiceID", id, column); }

    // What the issuing process does with a handed-over invoice: number, series, date and files.
    long issueInvoice(std::int32_t id, std::int32_t folio, const std::string& uuid) {
        const std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Comprobante version=\"2.2\" serie=\"A\" "
                                "folio=\"" + std::to_string(folio) + "\" fecha=\"2026-12-06T09:30:00\" sello=\"c2VsbG8=\" "
                                "noAprobacion=\"12345\" anoAprobacion=\"2026\" noCertificado=\"00001000000100000800\">\r\n"
                                "  <Emisor rfc=\"AAA010101AAA\" nombre=\"Empresa de Demostración\"/>\r\n</Comprobante>";
        const std::string html = "<html><body><table>\n<tr><td><b>FOLIO FISCAL: </b>" + uuid +
                                 "</td></tr>\n<tr><td><b>FECHA DE CERTIFICACIÓN: </b>2026-12-06T09:30:05</td></tr>\n"
                                 "</table></body></html>";
        return serverConn().execute(
            "UPDATE docDocumentCFD SET CFDStatusID=3, CFDStatusError=Null, CFDFolio=?, CFDSerial='A', DateDocument=?, "
            "CFDFileXML=?, CFDFileHTML=? WHERE BusinessEntityID=7 AND DocumentTypeID=5 AND DocumentID=? AND CFDStatusID=2",
            {Variant(folio), Variant(runtime::fromCivil(2026, 12, 6, 9, 30)),
             Variant(automation::Bytes(xml.begin(), xml.end())), Variant(automation::Bytes(html.begin(), html.end())),
             Variant(id)});
    }

    // The server's side of the component's connection goes away under it.
    void endServerSide() {
        if (remote) return endOtherSessions(*remote);
        replaceWithCopy(server->path());
        replacedFile = db::Connection::openFile(server->path());
    }

    std::unique_ptr<pgtest::ServerDatabase> remote;
    db::ConnectionRef replacedFile;  // the test's own connection to the file that replaced the first
};

TEST_P(CfdServerEngine, TwoInvoicesAreUploadedIssuedAndPulledBack) {
    processCFD(InvoicesModule, "8001, 8002");
    ASSERT_TRUE(ui->messages().empty()) << boxes().front();

    const struct {
        std::int32_t id;
        long lines;
        std::int32_t folio;
        const char* uuid;
    } invoices[] = {{8001, 2, 301, "6F1A2B3C-0000-4D5E-8F90-000000000301"},
                    {8002, 1, 302, "6F1A2B3C-0000-4D5E-8F90-000000000302"}};
    const std::string row = "FROM docDocumentCFD WHERE BusinessEntityID=7 AND DocumentTypeID=5 AND DocumentID=?";
    for (const auto& i : invoices) {
        SCOPED_TRACE(i.id);
        const Variant id(i.id);
        EXPECT_EQ(invoice(i.id, "CFDStatusID"), Variant(std::int16_t{2}));
        EXPECT_EQ(onServer("SELECT CFDStatusID " + row, {id}).toLong(), 2);
        EXPECT_EQ(onServer("SELECT count(*) " + row, {id}).toLong(), 1);
        EXPECT_EQ(onServer("SELECT DocumentType " + row, {id}), Variant("Factura"));
        EXPECT_EQ(onServer("SELECT Total " + row, {id}).toDouble(), invoice(i.id, "Total").toDouble());
        EXPECT_EQ(onServer("SELECT TotalLetter " + row, {id}), invoice(i.id, "Total letter"));
        EXPECT_EQ(onServer("SELECT count(*) FROM docDocumentCFDItem WHERE DocumentCFDID = (SELECT DocumentCFDID " + row +
                               ")",
                           {id})
                      .toLong(),
                  i.lines);
    }
    EXPECT_EQ(onServer("SELECT OfficialNumber1 " + row, {Variant(8001)}), Variant("CNO850101AB1"));
    EXPECT_EQ(onServer("SELECT [Value] FROM engParameter WHERE [Key] = 'CFDForceProcess'"), Variant("1"));

    for (const auto& i : invoices) EXPECT_EQ(issueInvoice(i.id, i.folio, i.uuid), 1) << i.id;
    call("RefreshCFDStatusFromServer", {});
    ASSERT_TRUE(ui->messages().empty()) << boxes().front();

    for (const auto& i : invoices) {
        SCOPED_TRACE(i.id);
        EXPECT_EQ(invoice(i.id, "CFDStatusID"), Variant(std::int16_t{3}));
        EXPECT_EQ(invoice(i.id, "InvoiceNumber"), Variant(std::to_string(i.folio)));
        EXPECT_EQ(invoice(i.id, "SeriesInvoiceNumber"), Variant("A"));
        EXPECT_EQ(invoice(i.id, "Date Invoice"), Variant(runtime::fromCivil(2026, 12, 6, 9, 30)));
        EXPECT_EQ(host("tvInvoicesCFD", "InvoiceID", i.id, "CFDIFolioFiscal"), Variant(i.uuid));
        EXPECT_TRUE(std::filesystem::exists(documents / ("AAA010101AAA_Factura_A" + std::to_string(i.folio) + ".xml")));
    }
}

TEST_P(CfdServerEngine, InvoiceDoneBeforeItsFilesAreStoredIsImportedByALaterPullBack) {
    processCFD(InvoicesModule, "8001");
    ASSERT_TRUE(ui->messages().empty()) << boxes().front();
    ASSERT_EQ(issueInvoice(8001, 301, "6F1A2B3C-0000-4D5E-8F90-000000000301"), 1);
    const std::string row = " WHERE BusinessEntityID=7 AND DocumentTypeID=5 AND DocumentID=8001";
    serverConn().execute("UPDATE docDocumentCFD SET CFDFileHTML=Null" + row);

    call("RefreshCFDStatusFromServer", {});
    ASSERT_EQ(ui->messages().size(), 1u);
    EXPECT_NE(ui->messages()[0].text.find("todavía no tiene el archivo HTML"), std::string::npos) << boxes().front();
    EXPECT_EQ(invoice(8001, "CFDStatusID"), Variant(std::int16_t{3}));
    // The XML is in: its seal and certificate come with the status, only the HTML is owed.
    EXPECT_EQ(invoice(8001, "CFDSello"), Variant("c2VsbG8=\r\n"));
    EXPECT_EQ(host("tvInvoicesCFD", "InvoiceID", 8001, "CFDSello"), Variant("c2VsbG8=\r\n"));
    EXPECT_EQ(host("tvInvoicesCFD", "InvoiceID", 8001, "CFDCertificado"), Variant("00001000000100000800"));
    EXPECT_TRUE(host("tvInvoicesCFD", "InvoiceID", 8001, "CFDIFolioFiscal").isNull());

    const std::string html = "<b>FOLIO FISCAL: </b>6F1A2B3C-0000-4D5E-8F90-000000000301</td>";
    serverConn().execute("UPDATE docDocumentCFD SET CFDFileHTML=?" + row,
                         {Variant(automation::Bytes(html.begin(), html.end()))});
    call("RefreshCFDStatusFromServer", {});
    EXPECT_EQ(ui->messages().size(), 1u) << boxes().back();
    EXPECT_EQ(invoice(8001, "CFDStatusID"), Variant(std::int16_t{3}));
    EXPECT_EQ(host("tvInvoicesCFD", "InvoiceID", 8001, "CFDIFolioFiscal"), Variant("6F1A2B3C-0000-4D5E-8F90-000000000301"));
}

// The other kinds of document and a cancellation take statements of their own on the server.
TEST_P(CfdServerEngine, NotesFeeReceiptsAndACancellationGoToo) {
    processCFD(CreditNotesModule, "8101, 8102");
    processCFD(FeeReceiptsModule, "8201");
    processCFD(InvoicesModule, "8001, 8002");
    ASSERT_TRUE(ui->messages().empty()) << boxes().front();
    const std::string handedOver = "SELECT count(*) FROM docDocumentCFD WHERE BusinessEntityID=7 AND CFDStatusID=2 AND ";
    EXPECT_EQ(onServer(handedOver + "DocumentID=8101 AND DocumentTypeID=6").toLong(), 1);
    EXPECT_EQ(onServer(handedOver + "DocumentID=8102 AND DocumentTypeID=7").toLong(), 1);
    EXPECT_EQ(onServer(handedOver + "DocumentID=8201 AND DocumentTypeID=8").toLong(), 1);

    for (const std::int32_t id : {8001, 8002}) EXPECT_EQ(issueInvoice(id, id - 7700, "UUID-" + std::to_string(id)), 1);
    call("RefreshCFDStatusFromServer", {});
    conn->execute("UPDATE tvInvoices SET Canceled=1 WHERE InvoiceID=8001");
    processCFD(InvoicesModule, "8001");
    ASSERT_TRUE(ui->messages().empty()) << boxes().front();
    EXPECT_EQ(onServer("SELECT CFDStatusCancelledID FROM docDocumentCFD WHERE BusinessEntityID=7 AND DocumentTypeID=5 "
                       "AND DocumentID=8001")
                  .toLong(),
              2);
    EXPECT_EQ(invoice(8001, "CFDStatusCancelledID"), Variant(std::int16_t{2}));
    EXPECT_EQ(invoice(8001, "CFDStatusID"), Variant(std::int16_t{3}));
}

// The server connection of one clsMain outlives the server's side of it: a PostgreSQL backend
// ended (a restart, an idle time-out), a SQLite file replaced by a copy. The next call notices
// and opens it anew; nothing is shown.
TEST_P(CfdServerEngine, ConnectionWhoseServerSideEndedBetweenTwoCallsWorksAtTheSecond) {
    if (GetParam() == Engine::SqlServer) GTEST_SKIP() << "the test driver's sessions do not end";
    processCFD(InvoicesModule, "8001");
    ASSERT_TRUE(ui->messages().empty()) << boxes().front();
    endServerSide();

    processCFD(InvoicesModule, "8002");
    EXPECT_TRUE(ui->messages().empty()) << boxes().front();
    EXPECT_EQ(invoice(8002, "CFDStatusID"), Variant(std::int16_t{2}));
    const std::string row = "FROM docDocumentCFD WHERE BusinessEntityID=7 AND DocumentTypeID=5 AND DocumentID=8002";
    EXPECT_EQ(onServer("SELECT CFDStatusID " + row).toLong(), 2);

    // A pull-back after another ending works too.
    endServerSide();
    EXPECT_EQ(issueInvoice(8002, 302, "UUID-8002"), 1);
    call("RefreshCFDStatusFromServer", {});
    EXPECT_TRUE(ui->messages().empty()) << boxes().front();
    EXPECT_EQ(invoice(8002, "CFDStatusID"), Variant(std::int16_t{3}));
}

// Text longer than the server takes is refused before the upload with the same message on both
// engines, never the engine's own error on one and a stored row on the other.
TEST_P(CfdServerEngine, ClientNameLongerThanTheServerTakesIsRefusedAlike) {
    seed("UPDATE tvClients SET Name=printf('%.300c', 'N') WHERE ClientID=8601");
    processCFD(InvoicesModule, "8001, 8002");
    ASSERT_EQ(ui->messages().size(), 1u);
    // The field as the clerk knows it, whatever the engine calls its column.
    EXPECT_EQ(ui->messages()[0].text.rfind("El documento 8001 no se envió: la razón social del cliente (Name) admite "
                                           "como máximo 200 caracteres",
                                           0),
              0u)
        << ui->messages()[0].text;
    EXPECT_EQ(onServer("SELECT count(*) FROM docDocumentCFD WHERE DocumentID=8001").toLong(), 0);
    EXPECT_EQ(invoice(8002, "CFDStatusID"), Variant(std::int16_t{2}));
}

TEST_P(CfdServerEngine, ServerThatRefusesTheAccountFailsTheRunWithoutShowingThePassword) {
    const std::string password = "N0t-The-Password";
    if (GetParam() == Engine::SQLite)
        config::set("Orrick", "CFDServer1.DataSource", (server->folder() / "missing.db").string());
    config::set("Orrick", "CFDServer1.Password", password);
    processCFD(InvoicesModule, "8001");
    const auto shown = boxes();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front().rfind("Conexión al servidor de CFD | ", 0), 0u) << shown.front();
    // A server engine says it refused the account: the clerk checks the user and the password.
    if (GetParam() != Engine::SQLite)
        EXPECT_NE(shown.front().find(": no aceptó el usuario ni la contraseña. Revise el usuario y la contraseña del "
                                     "servidor de CFD en la configuración del componente"),
                  std::string::npos)
            << shown.front();
    for (const std::string& box : shown) EXPECT_EQ(box.find(password), std::string::npos) << box;
    EXPECT_EQ(shown.size(), 1u);
    EXPECT_TRUE(invoice(8001, "CFDStatusID").isNull());  // as it was: the run stopped before queueing it
    EXPECT_EQ(onServer("SELECT count(*) FROM docDocumentCFD").toLong(), 0);
}

// One server schema for both engines: every text column takes the same number of characters
// on each, so that what one refuses the other refuses too.
TEST(CfdServerSchema, TextLimitsAreTheSameOnBothEngines) {
    SKIP_WITHOUT_POSTGRESQL();
    pgtest::ServerDatabase remote;
    auto embedded = db::fixtures::createMemoryDatabase(db::fixtures::Layout::CFDServer);
    for (const char* table : {"docDocumentCFD", "docDocumentCFDItem", "orgBusinessEntity"}) {
        SCOPED_TRACE(table);
        const std::string sql = std::string("SELECT * FROM ") + table;
        auto sqlite = embedded->openRecordset(sql, db::CursorKind::Keyset, db::LockKind::Optimistic);
        auto postgresql = remote.conn().openRecordset(sql, db::CursorKind::Keyset, db::LockKind::Optimistic);
        ASSERT_EQ(sqlite->fieldCount(), postgresql->fieldCount());
        int limited = 0;
        for (std::size_t i = 0; i < sqlite->fieldCount(); ++i) {
            const std::string name = sqlite->field(i).name;
            const auto other = postgresql->fieldIndex(name);
            ASSERT_TRUE(other) << name;
            EXPECT_EQ(sqlite->field(i).definedSize, postgresql->field(*other).definedSize) << name;
            if (sqlite->field(i).definedSize > 0) ++limited;
        }
        EXPECT_GT(limited, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, CfdServerEngine,
                         ::testing::Values(Engine::SQLite, Engine::PostgreSQL, Engine::SqlServer), engineName);

}  // namespace
}  // namespace cfdtest
