// PrintReport: the print program started once per copy with the chosen printer as its own
// destination, the user's default printer never touched, the bounded wait for the printer; and a
// real print through the tests' own CUPS daemon.
#include <cups/cups.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "platform/automation/error.h"
#include "platform/config/config.h"
#include "platform/print/cups_spooler.h"
#include "platform/print/fake_spooler.h"
#include "platform/shell/recording_shell.h"
#include "core/diagnostics.h"
#include "printing/printers/printer_info.h"
#include "printing/report/main.h"
#include "tests/printing/report/report_test_support.h"
#include "tests/support/cups_daemon.h"

using automation::Variant;
namespace fsys = std::filesystem;

namespace {

class PrintReportTest : public testing::Test {
protected:
    void SetUp() override {
        spooler_ = std::make_shared<print::FakeSpooler>();
        for (const char* name : {"Office", "Laser"}) {
            print::PrinterRecord record;
            record.printerName = name;
            if (std::string(name) == "Office") record.attributes = print::printer_attribute::Default;
            spooler_->addPrinter(record);
        }
        print::install(spooler_);
        log_ = report_test::scratchFolder() / (std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + ".log");
        ::setenv("PRINT_RECORDER_LOG", log_.c_str(), 1);
        config::set("Brantly", "PrintProgram", PRINT_RECORDER);
        config::set("Brantly", "PrinterWaitMilliseconds", "300");
    }
    void TearDown() override {
        print::install(nullptr);
        shell::install(nullptr);
        config::clearSet();
        ::unsetenv("PRINT_RECORDER_LOG");
    }

    // A report file that exists, in the test's scratch folder.
    std::string report(const std::string& name) {
        const auto file = report_test::scratchFolder() / name;
        fsys::create_directories(file.parent_path());
        report_test::writeBytes(file, "<html></html>\r\n");
        return file.string();
    }

    void print(const std::string& printer, std::int16_t copies, const std::string& file) {
        main_->put("objPrinterName", Variant(printer));
        main_->put("NbrCopies", Variant(copies));
        main_->callValues("PrintReport", {Variant(file)});
    }

    // The stand-in's lines; the program is not waited for, so its lines may come late.
    std::vector<std::string> recorded(std::size_t expected) {
        std::vector<std::string> lines;
        for (int attempt = 0; attempt < 200; ++attempt) {
            lines.clear();
            std::ifstream in(log_);
            for (std::string line; std::getline(in, line);) lines.push_back(line);
            if (lines.size() >= expected) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        return lines;
    }

    report_test::ReportEnvironment environment_;
    std::shared_ptr<print::FakeSpooler> spooler_;
    std::shared_ptr<report::Main> main_ = std::make_shared<report::Main>();
    fsys::path log_;
};

}  // namespace

// The real print program, started through the system shell: each copy gets the printer as its
// destination (spelt as the spooler spells it), and the default printer is never set.
TEST_F(PrintReportTest, ThreeCopiesGoToTheChosenPrinterAndTheDefaultIsNeverTouched) {
    const std::string file = report("my reports/factura 1.html");
    print("laser", 3, file);
    auto lines = recorded(3);
    EXPECT_EQ(lines, std::vector<std::string>(3, "1\t" + file + "\tLPDEST=Laser"));
    EXPECT_TRUE(spooler_->defaultHistory().empty());
    EXPECT_EQ(spooler_->defaultPrinter(), "Office");
}

TEST_F(PrintReportTest, CopiesZeroPrintsOnceAndKeepsOneNegativePrintsNothing) {
    auto recorder = std::make_shared<shell::RecordingShell>();
    shell::install(recorder);
    print("Office", 0, report("a.html"));
    EXPECT_EQ(recorder->started().size(), 1u);
    EXPECT_EQ(main_->get("NbrCopies"), Variant(std::int16_t{1}));
    EXPECT_TRUE(spooler_->defaultHistory().empty());  // already the default: not touched

    recorder->clear();
    print("Office", -2, report("a.html"));
    EXPECT_TRUE(recorder->started().empty());
}

// No printer named, or a name no printer has: the program is given no destination and prints on
// the default printer, which stays as it was.
TEST_F(PrintReportTest, NoPrinterOrAnUnknownOnePrintsOnTheDefault) {
    auto recorder = std::make_shared<shell::RecordingShell>();
    shell::install(recorder);
    for (const std::string printer : {"", "Nowhere"}) {
        recorder->clear();
        print(printer, 1, report("a.html"));
        ASSERT_EQ(recorder->started().size(), 1u) << printer;
        EXPECT_TRUE(recorder->started()[0].environment.empty()) << printer;
    }
    EXPECT_TRUE(spooler_->defaultHistory().empty());
    EXPECT_EQ(spooler_->defaultPrinter(), "Office");
}

TEST_F(PrintReportTest, WaitsWhileThePrinterIsBusyButNotForever) {
    auto recorder = std::make_shared<shell::RecordingShell>();
    shell::install(recorder);
    spooler_->scriptStatus("Laser", {print::printer_status::Printing, print::printer_status::Printing, 0});
    print("Laser", 1, report("a.html"));
    EXPECT_GE(spooler_->recordReads("Laser"), 3);

    spooler_->setStatus("Laser", print::printer_status::Paused);
    auto start = std::chrono::steady_clock::now();
    print("Laser", 1, report("a.html"));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(spooler_->defaultPrinter(), "Office");
}

// A printer that only warns (toner low) is ready: it is read as often as a ready one, not
// polled. The same condition as an error is waited for.
TEST_F(PrintReportTest, WarningsLeaveThePrinterReady) {
    auto recorder = std::make_shared<shell::RecordingShell>();
    shell::install(recorder);
    print("Laser", 1, report("a.html"));
    const int readyReads = spooler_->recordReads("Laser");
    print::PrinterRecord warned;
    warned.printerName = "Warned";
    warned.status = print::printer_status::TonerLow | print::printer_status::DoorOpen;
    warned.warnings = warned.status;
    spooler_->addPrinter(warned);
    print("Warned", 1, report("a.html"));
    EXPECT_EQ(spooler_->recordReads("Warned"), readyReads);
    EXPECT_EQ(recorder->started().size(), 2u);

    warned.printerName = "Failing";
    warned.warnings = print::printer_status::DoorOpen;  // the toner is out of it
    spooler_->addPrinter(warned);
    print("Failing", 1, report("a.html"));
    EXPECT_GT(spooler_->recordReads("Failing"), readyReads);
    EXPECT_EQ(spooler_->defaultPrinter(), "Office");
}

TEST_F(PrintReportTest, APrintProgramThatCannotStartIsToldOnce) {
    std::vector<std::string> logged;
    core::setDiagnosticSink([&](const std::string& line) { logged.push_back(line); });
    const std::string program = (report_test::scratchFolder() / "no-such-program").string();
    config::set("Brantly", "PrintProgram", program);
    EXPECT_NO_THROW(print("Laser", 2, report("a.html")));
    core::setDiagnosticSink({});
    EXPECT_TRUE(spooler_->defaultHistory().empty());
    ASSERT_EQ(environment_.ui().messages().size(), 1u);
    EXPECT_EQ(environment_.ui().messages()[0].text,
              "No se pudo iniciar el programa de impresión '" + program + "': no se imprimió nada");
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("print program"), std::string::npos);
}

TEST_F(PrintReportTest, AFileThatIsNotThereIsToldAndNothingStarts) {
    auto recorder = std::make_shared<shell::RecordingShell>();
    shell::install(recorder);
    const std::string missing = (report_test::scratchFolder() / "never written.html").string();
    print("Laser", 2, missing);
    EXPECT_TRUE(recorder->started().empty());
    EXPECT_TRUE(spooler_->defaultHistory().empty());
    ASSERT_EQ(environment_.ui().messages().size(), 1u);
    EXPECT_EQ(environment_.ui().messages()[0].text, "No se encontró el archivo '" + missing + "': no se imprimió nada");
    EXPECT_EQ(environment_.ui().messages()[0].title, "Brantly");
}

TEST_F(PrintReportTest, AnUnreachableSpoolerIsRaisedBeforeAnythingStarts) {
    auto recorder = std::make_shared<shell::RecordingShell>();
    shell::install(recorder);
    spooler_->failWith(print::spooler_error::ServerUnavailable);
    for (const std::string printer : {"Laser", ""}) {
        EXPECT_THROW(print(printer, 1, report("a.html")), automation::AutomationError) << printer;
    }
    EXPECT_TRUE(recorder->started().empty());
}

// Against the tests' own CUPS daemon, with lp as the print program: lp takes the chosen printer
// from what PrintReport gives it, while the user's default stays the daemon's. The chosen printer
// is stopped, so the job stays queued and can be read back.
TEST(PrintReportCups, AGeneratedReportReachesTheChosenPrintersQueue) {
    constexpr const char* Lp = "/usr/bin/lp";
    if (auto why = cups_test::use(report_test::scratchFolder() / "cups"); !why.empty()) GTEST_SKIP() << why;
    if (!fsys::exists(Lp)) GTEST_SKIP() << "no print program " << Lp << " (package cups-client)";
    report_test::ReportEnvironment environment;
    print::install(std::make_shared<print::CupsSpooler>());
    config::set("Brantly", "PrintProgram", Lp);
    config::set("Brantly", "PrinterWaitMilliseconds", "300");

    auto main = std::make_shared<report::Main>();
    auto database = report_test::openDatabase(report_test::databaseFrom(report_test::fixtureFolder() / "seed.sql"));
    const auto output = report_test::scratchFolder() / "cups-report.html";
    main->callValues("GenerateReport", {Variant(database), Variant("SELECT * FROM tvSales ORDER BY ID"),
                                        Variant((report_test::fixtureFolder() / "group_sums" / "template.htm").string()),
                                        Variant(output.string())});
    main->put("objPrinterName", Variant("Informes"));
    main->put("NbrCopies", Variant(std::int16_t{1}));
    main->callValues("PrintReport", {Variant(output.string())});

    EXPECT_TRUE(environment.ui().messages().empty());
    EXPECT_EQ(print::current()->defaultPrinter(), "Oficina");
    // lp is not waited for: its job appears when it has run.
    std::vector<print::JobRecord> jobs;
    for (int attempt = 0; attempt < 100 && jobs.empty(); ++attempt) {
        if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        jobs = print::current()->jobs("Informes");
    }
    ASSERT_EQ(jobs.size(), 1u);
    char spooled[32];
    std::snprintf(spooled, sizeof spooled, "d%05d-001", jobs[0].id);
    EXPECT_EQ(report_test::readBytes(cups_test::spoolFolder() / spooled), report_test::readBytes(output));
    EXPECT_TRUE(cups_test::jobTitles("Oficina").empty());
    print::install(nullptr);
    config::clearSet();
}

// A printer of the daemon that warns its toner is low reads "Toner Low", with the condition
// among its warnings (printing through it: the driver's test).
TEST(PrintReportCups, APrinterWarningOfLowTonerReadsSo) {
    if (auto why = cups_test::use(report_test::scratchFolder() / "cups-warning"); !why.empty()) GTEST_SKIP() << why;
    print::install(std::make_shared<print::CupsSpooler>());
    printers::CPrinterInfo printer;
    printer.setDeviceName("Avisos");
    EXPECT_EQ(printer.GetPrinterError(), 0);
    EXPECT_EQ(printer.Status(), print::printer_status::TonerLow);
    EXPECT_EQ(printer.StatusText(), "Toner Low");
    EXPECT_EQ(printer.record().warnings, print::printer_status::TonerLow);
    print::install(nullptr);
}

TEST(PrintReportCups, NoPrintServiceIsToldInSpanish) {
    report_test::ReportEnvironment environment;
    print::install(std::make_shared<print::CupsSpooler>());
    cupsSetServer((report_test::scratchFolder() / "no-daemon.sock").c_str());
    auto main = std::make_shared<report::Main>();
    main->put("objPrinterName", Variant("Informes"));
    const auto file = report_test::scratchFolder() / "unprinted.html";
    report_test::writeBytes(file, "<html></html>");
    try {
        main->callValues("PrintReport", {Variant(file.string())});
        ADD_FAILURE() << "no error raised";
    } catch (const automation::AutomationError& e) {
        EXPECT_EQ(e.description(), print::UnreachableMessage);
    }
    cupsSetServer(nullptr);
    print::install(nullptr);
}
