// The CFD road as a scripted host runs it: the host driver on a host database file and a CFD
// server database file (named by the component's configuration, as a real server is), one call
// per run. The issuing process on the server is played by statements on the server file.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/db/connection.h"
#include "tests/support/driver_fixture.h"

namespace {

namespace stdfs = std::filesystem;
using automation::Variant;

constexpr const char* ServerSetting = "ADDIN_ORRICK_CFDSERVER1_DATASOURCE";

class CfdDriver : public driver_support::DriverTest {
protected:
    CfdDriver() : DriverTest("cfd-driver") {}

    void SetUp() override {
        DriverTest::SetUp();
        if (HasFatalFailure()) return;
        ::setenv(ServerSetting, server().c_str(), 1);
        const std::string seeds = std::string(ADDIN_SOURCE_DIR) + "/tests/fixtures/seed/";
        auto created = run("new-db --layout ZVK9 --seed " + seeds + "cfd_demo.sql " + host());
        ASSERT_EQ(created.status, 0) << created.out;
        created = run("new-db --layout SERVER --seed " + seeds + "cfd_server_rows.sql " + server());
        ASSERT_EQ(created.status, 0) << created.out;
        onHost("INSERT INTO engParameters (Key, Value) VALUES ('CFDDocumentsPath', '" + (folder() / "CFD").string() +
               "/')");
    }
    void TearDown() override {
        ::unsetenv(ServerSetting);
        DriverTest::TearDown();
    }

    driver_support::Result run(const std::string& arguments) const { return driver_support::run(arguments); }

    // One member of Orrick.clsMain on the host database; what the host would see.
    std::string orrick(const std::string& arguments) const {
        const auto r = run("--db " + host() + " " + arguments);
        EXPECT_EQ(r.status, 0) << r.out;
        return r.out;
    }
    std::string processCFD(int moduleId, const std::string& allIds) const {
        return orrick("--set ModuleID=" + std::to_string(moduleId) + " --set 'AllIDs=" + allIds +
                      "' Orrick.clsMain ExecuteFunction ProcessCFD");
    }
    std::string pullBack() const { return orrick("Orrick.clsMain RefreshCFDStatusFromServer"); }

    // The issuing process: every handed-over document is issued, with a folio, series and
    // stamp files, and every handed-over cancellation is made.
    void issuingProcess() const {
        onServer("UPDATE docDocumentCFD SET CFDStatusID=3, CFDFolio=DocumentID-7800, CFDSerial='A', "
                 "CFDFileXML=CAST('<Comprobante sello=\"c2VsbG8=\" noCertificado=\"00001\"/>' AS BLOB), "
                 "CFDFileHTML=CAST('<b>FOLIO FISCAL: </b>F-' || DocumentID || '<' AS BLOB) WHERE CFDStatusID=2;"
                 "UPDATE docDocumentCFD SET CFDStatusCancelledID=3 WHERE CFDStatusCancelledID=2");
    }

    void onHost(const std::string& sql) const { db::Connection::openFile(host())->executeScript(sql); }
    void onServer(const std::string& sql) const { db::Connection::openFile(server())->executeScript(sql); }
    Variant hostValue(const std::string& sql) const { return db::Connection::openFile(host())->scalar(sql); }
    Variant serverValue(const std::string& sql) const { return db::Connection::openFile(server())->scalar(sql); }
    Variant invoice(int id, const std::string& column) const {
        return hostValue("SELECT [" + column + "] FROM tvInvoices WHERE InvoiceID=" + std::to_string(id));
    }
    Variant serverRow(int type, int id, const std::string& column) const {
        return serverValue("SELECT [" + column + "] FROM docDocumentCFD WHERE BusinessEntityID=7 AND DocumentTypeID=" +
                           std::to_string(type) + " AND DocumentID=" + std::to_string(id));
    }
    long serverRows() const { return serverValue("SELECT count(*) FROM docDocumentCFD").toLong(); }

    std::string host() const { return (folder() / "host.db").string(); }
    std::string server() const { return (folder() / "cfd-server.db").string(); }
};

TEST_F(CfdDriver, TwoInvoicesAreIssuedAndTheirOutcomeComesBack) {
    EXPECT_EQ(processCFD(6, "8001, 8002"), "RefreshGrid=True\n");
    EXPECT_EQ(serverRow(5, 8001, "CFDStatusID"), Variant(std::int16_t{2}));
    EXPECT_EQ(serverRow(5, 8002, "CFDStatusID"), Variant(std::int16_t{2}));
    EXPECT_EQ(serverValue("SELECT count(*) FROM docDocumentCFDItem"), Variant(3));
    EXPECT_EQ(serverValue("SELECT Value FROM engParameter WHERE Key='CFDForceProcess'"), Variant("1"));

    issuingProcess();
    EXPECT_EQ(pullBack(), "RefreshGrid=False\n");
    for (const int id : {8001, 8002}) {
        EXPECT_EQ(invoice(id, "CFDStatusID"), Variant(std::int16_t{3})) << id;
        EXPECT_EQ(invoice(id, "InvoiceNumber"), Variant(std::to_string(id - 7800))) << id;
        EXPECT_EQ(hostValue("SELECT CFDIFolioFiscal FROM tvInvoicesCFD WHERE InvoiceID=" + std::to_string(id)),
                  Variant("F-" + std::to_string(id)));
    }
    EXPECT_TRUE(stdfs::exists(folder() / "CFD" / "AAA010101AAA_Factura_A201.xml"));
}

// Another program keeps the host file locked exclusively for as long as the run lasts (a desk
// whose commit spills its cache, a copy or backup tool): the run meets it at its first read of
// the host, waits once, says so in one box in the clerk's words, and sends and writes nothing.
TEST_F(CfdDriver, AHostFileLockedExclusivelyIsToldInOneBoxAndNothingIsSent) {
    const long rowsBefore = serverRows();
    const Variant statusesBefore[] = {invoice(8001, "CFDStatusID"), invoice(8002, "CFDStatusID")};
    std::string out;
    {
        auto desk = db::Connection::openFile(host());
        desk->executeScript("BEGIN EXCLUSIVE");
        out = processCFD(6, "8001, 8002");
        desk->executeScript("ROLLBACK");
    }
    std::string shown;
    for (std::size_t at = 0, end = 0; at < out.size(); at = end + 1) {
        end = std::min(out.find('\n', at), out.size());
        const std::string line = out.substr(at, end - at);
        if (line.starts_with("MSGBOX ") || line.starts_with("RefreshGrid=")) shown += line + "\n";
    }
    EXPECT_EQ(shown,
              "MSGBOX Facturación electrónica | information | Otro usuario está guardando en la base de datos y no "
              "terminó a tiempo; espere un momento y vuelva a intentar.\nRefreshGrid=False\n");
    std::size_t waits = 0;
    for (auto at = out.find("(error 3218)"); at != std::string::npos; at = out.find("(error 3218)", at + 1)) ++waits;
    EXPECT_EQ(waits, 1u) << out;
    EXPECT_EQ(serverRows(), rowsBefore);
    EXPECT_EQ(invoice(8001, "CFDStatusID"), statusesBefore[0]);
    EXPECT_EQ(invoice(8002, "CFDStatusID"), statusesBefore[1]);
}

TEST_F(CfdDriver, CreditAndChargeNoteInOneRunGoUnderTheirOwnTypes) {
    EXPECT_EQ(processCFD(33, "8101, 8102"), "RefreshGrid=True\n");
    EXPECT_EQ(serverRow(6, 8101, "DocumentType"), Variant("Nota de Credito"));
    EXPECT_EQ(serverRow(7, 8102, "DocumentType"), Variant("Nota de Cargo"));
    EXPECT_EQ(serverRows(), 3);

    issuingProcess();
    pullBack();
    EXPECT_EQ(hostValue("SELECT CreditNoteNo FROM tvCreditNotes WHERE CreditNoteID=8102"), Variant("302"));
}

TEST_F(CfdDriver, UnsentInvoiceMarkedCancelledIsIssuedOnNeitherSide) {
    onHost("UPDATE tvInvoices SET Canceled=1 WHERE InvoiceID=8001");
    EXPECT_EQ(processCFD(6, "8001, 8002"), "RefreshGrid=True\n");
    issuingProcess();
    pullBack();
    EXPECT_TRUE(serverRow(5, 8001, "DocumentCFDID").isNull());
    EXPECT_TRUE(invoice(8001, "CFDStatusID").isNull());
    EXPECT_EQ(invoice(8001, "CFDStatusCancelledID"), Variant(std::int16_t{3}));
    EXPECT_EQ(invoice(8002, "CFDStatusID"), Variant(std::int16_t{3}));
}

TEST_F(CfdDriver, CancellationOfADocumentTheServerDoesNotHaveIsRefused) {
    onHost("UPDATE tvInvoices SET CFDStatusID=3, CFDStatusCancelledID=0, Canceled=1 WHERE InvoiceID=8001");
    EXPECT_EQ(processCFD(6, "8001"),
              "MSGBOX Advertencia | information | El documento (ID8001) no está en el servidor de facturación "
              "electrónica: no se puede enviar su cancelación. Si se emitió por otro medio, cancélelo ahí; si no "
              "debe cancelarse, quítele la marca de cancelado.\nRefreshGrid=True\n");
    EXPECT_EQ(serverRows(), 1);
    EXPECT_EQ(invoice(8001, "CFDStatusID"), Variant(std::int16_t{3}));
    EXPECT_EQ(invoice(8001, "CFDStatusCancelledID"), Variant(std::int16_t{0}));  // as before the run
    // Not left queued: a run of another document says nothing of it.
    EXPECT_EQ(processCFD(6, "8002"), "RefreshGrid=True\n");
}

TEST_F(CfdDriver, CompanyNotRegisteredSendsNothing) {
    onHost("DELETE FROM engParameters WHERE Key='BusinessEntityID'");
    EXPECT_EQ(processCFD(6, "8001"),
              "MSGBOX Facturación electrónica | information | Falta dar de alta la empresa en el servidor de "
              "facturación electrónica\nRefreshGrid=False\n");
    EXPECT_EQ(serverRows(), 1);
}

TEST_F(CfdDriver, RepairedTotalGoesWithMatchingWords) {
    onHost("UPDATE tvInvoices SET \"Sub Total\"=250, VAT=40, Total=290, "
           "\"Total letter\"='(DOSCIENTOS NOVENTA PESOS 00/100 M.N.)' WHERE InvoiceID=8001");
    EXPECT_EQ(processCFD(6, "8001"), "RefreshGrid=True\n");
    const Variant words("(TRESCIENTOS CUARENTA Y OCHO PESOS 00/100 M.N.)");
    EXPECT_EQ(invoice(8001, "Total"), Variant(348.0));
    EXPECT_EQ(invoice(8001, "VAT"), Variant(48.0));
    EXPECT_EQ(invoice(8001, "Total letter"), words);
    EXPECT_EQ(serverRow(5, 8001, "Total"), Variant(348.0));
    EXPECT_EQ(serverRow(5, 8001, "TotalLetter"), words);
}

TEST_F(CfdDriver, IssuedInvoiceSelectedAgainKeepsItsTotals) {
    onHost("UPDATE tvInvoices SET CFDStatusID=3, CFDStatusCancelledID=0 WHERE InvoiceID=8005;"
           "UPDATE tvInvoicesItems SET Quantity=3, Total=300 WHERE InvoiceID=8005");
    EXPECT_EQ(processCFD(6, "8005"),
              "MSGBOX Orrick | information | La factura ID8005 ya está en el servidor de CFD y no se modifica: la "
              "suma de sus líneas (300.00) no coincide con su subtotal (100.00)\nRefreshGrid=True\n");
    EXPECT_EQ(invoice(8005, "Sub Total"), Variant(100.0));
    EXPECT_EQ(invoice(8005, "Total"), Variant(116.0));
    EXPECT_EQ(hostValue("SELECT Total FROM tvInvoicesItems WHERE InvoiceID=8005"), Variant(300.0));
}

// A selection far larger than a person picks is handled like any other: the two invoices among
// fifteen thousand keys are handed over.
TEST_F(CfdDriver, SelectionOfFifteenThousandDocuments) {
    std::string ids = "8001, 8002";
    for (int id = 20000; id < 20000 + 14998; ++id) ids += ", " + std::to_string(id);
    EXPECT_EQ(processCFD(6, ids), "RefreshGrid=True\n");
    EXPECT_EQ(serverRow(5, 8001, "CFDStatusID"), Variant(std::int16_t{2}));
    EXPECT_EQ(serverRow(5, 8002, "CFDStatusID"), Variant(std::int16_t{2}));
}

// A stamp page of a megabyte, most of it blanks and line breaks, is read back like a small one.
TEST_F(CfdDriver, MegabyteStampPageIsReadBack) {
    EXPECT_EQ(processCFD(6, "8001"), "RefreshGrid=True\n");
    issuingProcess();
    std::string padding;
    while (padding.size() < (1u << 20)) padding += "    <br>  \r\n";
    onServer("UPDATE docDocumentCFD SET CFDFileHTML=CAST('" + padding + "<b>FOLIO FISCAL: </b>F-8001<" + padding +
             "' AS BLOB) WHERE DocumentID=8001");
    EXPECT_EQ(pullBack(), "RefreshGrid=False\n");
    EXPECT_EQ(hostValue("SELECT CFDIFolioFiscal FROM tvInvoicesCFD WHERE InvoiceID=8001"), Variant("F-8001"));
}

}  // namespace
