// OpenCFD as a scripted host runs it, through the host driver on database files of its own: the
// waiting window finds the document done and prints it through its print template, or says why
// it cannot. And a document's file asked of MySuite, whose request goes over HTTPS only.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "platform/db/connection.h"
#include "platform/print/cups_spooler.h"
#include "tests/support/cups_daemon.h"
#include "tests/support/driver_fixture.h"
#include "tests/support/terminal_session.h"
#include "tools/standins/pac_services/pac_services.h"

namespace {

namespace stdfs = std::filesystem;

std::string source(const std::string& relative) { return std::string(ADDIN_SOURCE_DIR) + "/" + relative; }

class OpenCFDDriver : public driver_support::DriverTest {
protected:
    OpenCFDDriver() : DriverTest("open-cfd-driver") {}

    void SetUp() override {
        DriverTest::SetUp();
        if (HasFatalFailure()) return;
        stdfs::create_directories(folder() / "orrick");
        for (const auto& [layout, seed, file] : {std::tuple{"ZVK9", "cfd_files_demo.sql", "host.db"},
                                                 std::tuple{"SERVER", "cfd_files_server.sql", "server.db"}}) {
            const auto made = driver_support::run(std::string("new-db --layout ") + layout + " --seed " +
                                                  source(std::string("tests/fixtures/seed/") + seed) + " " +
                                                  (folder() / file).string());
            ASSERT_EQ(made.status, 0) << made.out;
        }
        stdfs::copy_file(source("tests/fixtures/cfd_files/Factura.htm"), folder() / "orrick" / "Factura.htm");
        // The component's folder, its CFD server, and the print recorder as the print program.
        ::setenv("ORRICK_DATA_DIR", (folder() / "orrick").c_str(), 1);
        ::setenv("ADDIN_ORRICK_CFDSERVER1_DATASOURCE", (folder() / "server.db").c_str(), 1);
        ::setenv("ADDIN_BRANTLY_PRINTPROGRAM", PRINT_RECORDER, 1);
        ::setenv("PRINT_RECORDER_LOG", printLog().c_str(), 1);
        ::setenv("ADDIN_OPENER", "/bin/true", 1);
    }
    void TearDown() override {
        for (const char* name : {"ORRICK_DATA_DIR", "ADDIN_ORRICK_CFDSERVER1_DATASOURCE", "ADDIN_BRANTLY_PRINTPROGRAM",
                                 "PRINT_RECORDER_LOG", "ADDIN_OPENER", "ADDIN_ORRICK_MYSUITE_NAMESPACE",
                                 "ADDIN_ORRICK_MYSUITE_REQUESTOR", "ADDIN_ORRICK_MYSUITE_TESTREQUESTOR",
                                 "ADDIN_ORRICK_MYSUITE_USERNAME", "ADDIN_ORRICK_MYSUITE_CFDENDPOINT",
                                 "ADDIN_HTTP_CA_BUNDLE"})
            ::unsetenv(name);
        DriverTest::TearDown();
    }

    void hostSql(const std::string& sql) { db::Connection::openFile((folder() / "host.db").string())->executeScript(sql); }

    driver_support::Result openCFD(std::int32_t invoice) {
        return driver_support::run("--db " + (folder() / "host.db").string() + " Orrick.clsMain OpenCFD 5 " +
                                   std::to_string(invoice));
    }

    std::string printLog() const { return (folder() / "printed.log").string(); }
    std::size_t printLines() const {
        const std::string log = fileText(printLog());
        return static_cast<std::size_t>(std::count(log.begin(), log.end(), '\n'));
    }
    static std::string fileText(const stdfs::path& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    void serverSql(const std::string& sql) {
        db::Connection::openFile((folder() / "server.db").string())->executeScript(sql);
    }

    // Invoice 1200 issued and owing its stamp files, the CFD server out of reach.
    void owingItsFilesWithTheServerAway() {
        hostSql("UPDATE tvInvoices SET CFDSello=NULL WHERE InvoiceID=1200; DELETE FROM tvInvoicesCFD WHERE InvoiceID=1200");
        ::setenv("ADDIN_ORRICK_CFDSERVER1_DATASOURCE", (folder() / "no-such-folder" / "server.db").c_str(), 1);
    }
    // The run's one box, the server's that could not be reached: where it stands in the output.
    static std::size_t theServerBoxAlone(const driver_support::Result& r) {
        EXPECT_EQ(r.status, 0) << r.out;
        const auto box = r.out.find("MSGBOX Conexión al servidor de CFD | information | No se pudo conectar con el "
                                    "servidor de facturación electrónica ");
        EXPECT_NE(box, std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("MSGBOX"), box) << r.out;
        EXPECT_EQ(r.out.find("MSGBOX", box + 1), std::string::npos) << r.out;  // once
        return box;
    }
};

TEST_F(OpenCFDDriver, ATemplateNameOutsideTheComponentsFolderIsRefused) {
    stdfs::create_directories(folder() / "outside");
    stdfs::copy_file(source("tests/fixtures/cfd_files/Factura.htm"), folder() / "outside" / "Factura.htm");
    hostSql("UPDATE engProformatTemplates SET FileName='..\\outside\\Factura.htm'");
    const auto r = openCFD(1200);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("MSGBOX Generación de CFD | information | El nombre de archivo de la plantilla "
                         "'..\\outside\\Factura.htm' no es válido"),
              std::string::npos)
        << r.out;
    EXPECT_FALSE(stdfs::exists(printLog()));
    EXPECT_TRUE(stdfs::is_empty(folder() / "orrick" / "CFD"));
}

// On a terminal, the person leaves the waiting window with 0 instead of sitting through its polls
// and the question after them.
TEST_F(OpenCFDDriver, OnATerminalTheWaitingWindowIsLeftWithZero) {
    driver_support::TerminalSession session({"--db", (folder() / "host.db").string(), "Orrick.clsMain", "OpenCFD", "5",
                                             "1201"});
    ASSERT_TRUE(session.waitFor("== Solicitud de factura ==\n")) << session.shown();
    ASSERT_TRUE(session.waitFor("0) Cerrar la ventana sin esperar más\n")) << session.shown();
    session.type("0");
    EXPECT_EQ(session.finish(), 0) << session.shown();
    EXPECT_EQ(session.shown().find("Desea reintentar"), std::string::npos) << session.shown();
    EXPECT_FALSE(stdfs::exists(printLog()));
}

// Issued, its stamp files still owed, and the CFD server cannot be opened: the waiting window
// prints it from the host's data, and the server is told of once. The printout lacks the stamp
// data still owed, so it is not kept as the document's file.
TEST_F(OpenCFDDriver, AnIssuedInvoiceOwingItsFilesPrintsWhileTheServerCannotBeOpened) {
    // The report component asks the spooler for the printer before it starts the print program.
    if (auto why = cups_test::use(folder() / "cups"); !why.empty()) GTEST_SKIP() << why;
    owingItsFilesWithTheServerAway();
    const auto r = openCFD(1200);
    const auto box = theServerBoxAlone(r);
    EXPECT_NE(r.out.find("El documento se imprime con los datos que ya guarda el sistema", box), std::string::npos)
        << r.out;
    std::ifstream log(printLog());
    std::stringstream printed;
    printed << log.rdbuf();
    EXPECT_NE(printed.str().find("Factura.htm_5-1200.htm"), std::string::npos) << r.out;
    EXPECT_FALSE(stdfs::exists(folder() / "orrick" / "CFD" / "AAA010101AAA_Factura_A120.htm"));
}

// The same for a kind with no print template, which prints the server's PDF: nothing can be
// printed without the server, and the one box says so instead of promising a printout from the
// host's data.
TEST_F(OpenCFDDriver, AnIssuedInvoicePrintedFromTheServersPdfIsNotPromisedAPrintoutWhileTheServerCannotBeOpened) {
    hostSql("DELETE FROM engProformatTemplates");
    owingItsFilesWithTheServerAway();
    const auto r = openCFD(1200);
    const auto box = theServerBoxAlone(r);
    EXPECT_EQ(r.out.find("se imprime con los datos que ya guarda el sistema"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("El documento no se imprimió: se imprime con el PDF que guarda el servidor.", box),
              std::string::npos)
        << r.out;
    EXPECT_FALSE(stdfs::exists(printLog()));
    EXPECT_TRUE(!stdfs::exists(folder() / "orrick" / "CFD") || stdfs::is_empty(folder() / "orrick" / "CFD"));
}

// A long-done invoice printed with PrintCFDHTML while the CFD server cannot be reached: the
// status refresh tells it once, saying the printout is made from the host's data, and the
// printout goes on to the printer the clerk has chosen as default.
TEST_F(OpenCFDDriver, PrintCFDHTMLOfADoneInvoicePrintsWhileTheServerCannotBeReached) {
    constexpr const char* Lp = "/usr/bin/lp";
    if (auto why = cups_test::use(folder() / "cups"); !why.empty()) GTEST_SKIP() << why;
    if (!stdfs::exists(Lp)) GTEST_SKIP() << "no print program " << Lp << " (package cups-client)";
    ASSERT_TRUE(print::CupsSpooler().setDefaultPrinter("Facturas"));
    const std::size_t before = cups_test::printed("Facturas").size();
    ::setenv("ADDIN_BRANTLY_PRINTPROGRAM", Lp, 1);
    ::setenv("ADDIN_ORRICK_CFDSERVER1_DATASOURCE", (folder() / "no-such-folder" / "server.db").c_str(), 1);

    const auto r = driver_support::run("--db " + (folder() / "host.db").string() + " Orrick.clsMain PrintCFDHTML 5 1200");
    const auto box = theServerBoxAlone(r);
    EXPECT_NE(r.out.find("El documento se imprime con los datos que ya guarda el sistema", box), std::string::npos)
        << r.out;
    ASSERT_TRUE(cups_test::waitForOutput("Facturas", before + 1)) << r.out;
    const std::string printed = cups_test::printed("Facturas").substr(before);
    EXPECT_NE(printed.find("<h1>Factura A120</h1>"), std::string::npos) << printed;
}

// The same with no print template for invoices (none in engProformatTemplates, no CFDFactura in
// the component's folder): nothing can be printed, which the boxes about the template say, and
// the server is not asked, nor is a printout from the host's data promised.
TEST_F(OpenCFDDriver, PrintCFDHTMLWithoutAPrintTemplatePromisesNoPrintoutWhileTheServerCannotBeReached) {
    hostSql("DELETE FROM engProformatTemplates");
    ::setenv("ADDIN_ORRICK_CFDSERVER1_DATASOURCE", (folder() / "no-such-folder" / "server.db").c_str(), 1);
    const auto r = driver_support::run("--db " + (folder() / "host.db").string() + " Orrick.clsMain PrintCFDHTML 5 1200");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out.find("se imprime con los datos que ya guarda el sistema"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Conexión al servidor de CFD"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("MSGBOX Impresión | information | no hay formato HTML definido para impresión"),
              std::string::npos)
        << r.out;
    EXPECT_FALSE(stdfs::exists(printLog()));
}

// The server has issued the invoice the host still shows handed over, and the host file is
// read-only: the waiting window's first pull cannot record it. That is told once, naming the
// file, and the window stops there: no box at each poll, no question whether to try again to
// issue an invoice that was issued, nothing printed, the host as it was.
TEST_F(OpenCFDDriver, OnAHostThatCannotBeWrittenTheWaitingWindowTellsItOnceAndStops) {
    stdfs::create_directories(folder() / "orrick" / "CFD");
    const std::string host = (folder() / "host.db").string();
    driver_support::makeReadOnly(host);
    const auto r = driver_support::runAsOrdinaryUser("--db " + host + " Orrick.clsMain OpenCFD 5 1202");
    EXPECT_EQ(r.status, 0) << r.out;
    const std::string box = "MSGBOX Solicitud de factura | information | No se puede escribir en la base de datos «" +
                            host + "»";
    const auto told = r.out.find(box);
    EXPECT_NE(told, std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("MSGBOX"), told) << r.out;
    EXPECT_EQ(r.out.find("MSGBOX", told + 1), std::string::npos) << r.out;  // once
    EXPECT_EQ(r.out.find("reintentar"), std::string::npos) << r.out;
    EXPECT_FALSE(stdfs::exists(printLog()));
    EXPECT_EQ(db::Connection::openFile(host)
                  ->openRecordset("SELECT CFDStatusID FROM tvInvoices WHERE InvoiceID=1202")
                  ->value("CFDStatusID")
                  .toLong(),
              2);
}

// Issued on the server with its stamped XML but no HTML yet, the state the issuing process
// passes through: both print roads show the XML's seal and certificate. Once the HTML is in and
// a pull-back has run, OpenCFD prints the document again, keeps that printout and opens it from
// then on.
TEST_F(OpenCFDDriver, AnIssuedInvoiceWhoseHtmlIsNotInYetIsPrintedWithItsSealByBothRoads) {
    if (auto why = cups_test::use(folder() / "cups"); !why.empty()) GTEST_SKIP() << why;
    serverSql("UPDATE docDocumentCFD SET CFDFileHTML=NULL WHERE DocumentID=1202");
    const auto orrick = folder() / "orrick";
    const auto kept = orrick / "CFD" / "AAA010101AAA_Factura_A122.htm";
    const auto passing = orrick / "Factura.htm_5-1202.htm";
    const std::string seal = "<p>Sello: c2VsbG8gMTIy<BR></p>";
    const std::string certificate = "<p>Certificado: 00001000000100000800</p>";

    auto r = openCFD(1202);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("MSGBOX SetCFDStatus | information | El documento 1202 ya fue emitido"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("todavía no tiene el archivo HTML"), std::string::npos) << r.out;
    EXPECT_NE(fileText(passing).find(seal), std::string::npos) << fileText(passing);
    EXPECT_NE(fileText(passing).find(certificate), std::string::npos) << fileText(passing);
    EXPECT_FALSE(stdfs::exists(kept));

    stdfs::remove(passing);
    r = driver_support::run("--db " + (folder() / "host.db").string() + " Orrick.clsMain PrintCFDHTML 5 1202");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(fileText(passing).find(seal), std::string::npos) << r.out << fileText(passing);
    EXPECT_NE(fileText(passing).find(certificate), std::string::npos) << fileText(passing);
    EXPECT_EQ(printLines(), 2u);

    serverSql("UPDATE docDocumentCFD SET CFDFileHTML=CAST('<b>FOLIO FISCAL: </b>0A1B2C3D-0000-4D5E-8F90-A1B2C3D4E122<' "
              "AS BLOB) WHERE DocumentID=1202");
    r = driver_support::run("--db " + (folder() / "host.db").string() + " Orrick.clsMain RefreshCFDStatusFromServer");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out.find("MSGBOX"), std::string::npos) << r.out;
    r = openCFD(1202);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(fileText(kept).find(seal), std::string::npos) << r.out << fileText(kept);
    EXPECT_EQ(printLines(), 3u);
    r = openCFD(1202);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(printLines(), 3u);  // opened, not printed again
}

// A mail the component's mail settings stop is told by the setting that stops it: a Mail.conf
// without a sender names SmtpFrom, never a missing mail server.
TEST_F(OpenCFDDriver, AMailWithoutItsSenderSettingNamesIt) {
    stdfs::copy_file(source("tests/fixtures/cfd_files/CFDFactura.htm"), folder() / "orrick" / "CFDFactura.htm");
    std::ofstream(folder() / "Mail.conf") << "SmtpServer=127.0.0.1\nSmtpPort=1\nSmtpSecurity=none\n";
    ::setenv("ADDIN_CONFIG_DIR", folder().c_str(), 1);
    const auto r = driver_support::run({"--db", (folder() / "host.db").string(), "--set", "ModuleID=6", "--set",
                                        "AllIDs=1200", "--press", "frmCFDInvoice.cmdSendMail", "--answer", "OK",
                                        "Orrick.clsMain", "CreateCFDHTML"});
    ::unsetenv("ADDIN_CONFIG_DIR");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("MSGBOX Envio de comprobante | information | El mensaje no se envió. No hay un remitente de "
                         "correo configurado (SmtpFrom en la configuración del componente)"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.find("No hay un servidor de correo configurado"), std::string::npos) << r.out;
}

TEST_F(OpenCFDDriver, AReportThatCannotBeBuiltIsToldAndStartsNoPrintProgram) {
    std::ofstream(folder() / "orrick" / "Factura.htm") << "<GROUPH G NoSuchColumn>[Folio]</GROUPH G>";
    const auto r = openCFD(1200);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("MSGBOX Generación de CFD | information | No se pudo imprimir el documento: "),
              std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.find("MSGBOX", r.out.find("MSGBOX") + 1), std::string::npos) << r.out;  // once
    EXPECT_FALSE(stdfs::exists(printLog()));
    EXPECT_TRUE(stdfs::is_empty(folder() / "orrick" / "CFD"));
}

// The request carries the account's requestor and the company's RFC: to an http:// address of
// the MySuite service it is refused before any request, with the reason told; over HTTPS it goes.
TEST_F(OpenCFDDriver, AMySuiteAddressThatIsNotHttpsIsRefusedBeforeAnyRequest) {
    const std::string certificate = source("tests/platform/http/fixtures/loopback_cert.pem");
    standins::PacService plain(standins::PacService::Protocol::MySuite);
    standins::PacService secure(standins::PacService::Protocol::MySuite, certificate,
                                source("tests/platform/http/fixtures/loopback_key.pem"));
    plain.start();
    secure.start();
    ::setenv("ADDIN_ORRICK_MYSUITE_NAMESPACE", "https://pac.example.test/schema/ws", 1);
    ::setenv("ADDIN_ORRICK_MYSUITE_REQUESTOR", "c41f9e07-8b2a-4f53-b6d0-1a7e3c95f842", 1);
    ::setenv("ADDIN_ORRICK_MYSUITE_TESTREQUESTOR", "47744444-4444-4444-4444-444444444444", 1);
    ::setenv("ADDIN_ORRICK_MYSUITE_USERNAME", "brontilk", 1);
    ::setenv("ADDIN_HTTP_CA_BUNDLE", certificate.c_str(), 1);
    const std::string path = "/mx.com.fact.wsfront/FactWSFront.asmx";
    const auto createPdf = [&](const std::string& endpoint) {
        ::setenv("ADDIN_ORRICK_MYSUITE_CFDENDPOINT", endpoint.c_str(), 1);
        return driver_support::run("--db " + (folder() / "host.db").string() +
                                   " --set ModuleID=6 --set AllIDs=1200 Orrick.clsMain ExecuteFunction CreateCFDPDF");
    };

    const auto refused = createPdf(plain.address() + path);
    EXPECT_EQ(refused.status, 0) << refused.out;
    EXPECT_NE(refused.out.find("MSGBOX Orrick | "), std::string::npos) << refused.out;
    EXPECT_NE(refused.out.find("solo se envía por HTTPS; no se envió a " + plain.address() + path), std::string::npos)
        << refused.out;
    EXPECT_TRUE(plain.requests().empty());

    const auto sent = createPdf(secure.address() + path);
    EXPECT_EQ(sent.status, 0) << sent.out;
    ASSERT_EQ(secure.requests().size(), 1u) << sent.out;
    EXPECT_EQ(secure.requests()[0].operation, "GET_DOCUMENT");
    EXPECT_TRUE(plain.requests().empty());
}

// An installation whose configuration lacks the account the service is asked under: the clerk
// reads which document's file was not fetched and what the administrator has to set, in Spanish;
// nothing goes out.
TEST_F(OpenCFDDriver, AFileAskedWithoutTheServicesAccountConfiguredNamesTheDocumentAndTheValue) {
    const std::string certificate = source("tests/platform/http/fixtures/loopback_cert.pem");
    standins::PacService secure(standins::PacService::Protocol::MySuite, certificate,
                                source("tests/platform/http/fixtures/loopback_key.pem"));
    secure.start();
    ::setenv("ADDIN_ORRICK_MYSUITE_NAMESPACE", "https://pac.example.test/schema/ws", 1);
    ::setenv("ADDIN_ORRICK_MYSUITE_USERNAME", "brontilk", 1);
    ::setenv("ADDIN_HTTP_CA_BUNDLE", certificate.c_str(), 1);
    ::setenv("ADDIN_ORRICK_MYSUITE_CFDENDPOINT", (secure.address() + "/mx.com.fact.wsfront/FactWSFront.asmx").c_str(), 1);
    const auto r = driver_support::run("--db " + (folder() / "host.db").string() +
                                       " --set ModuleID=6 --set AllIDs=1200 Orrick.clsMain ExecuteFunction CreateCFDPDF");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("MSGBOX Orrick | information | No se obtuvo el archivo PDF del documento A120.\\nFalta el "
                         "valor de configuración 'MySuite.Requestor' en "),
              std::string::npos)
        << r.out;
    EXPECT_TRUE(secure.requests().empty());
}

}  // namespace
