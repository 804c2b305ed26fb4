// Brantly.Main as its callers use it: by member name and dispatch identifier, building,
// writing and opening reports, the password clause.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/automation/error.h"
#include "platform/config/config.h"
#include "platform/shell/recording_shell.h"
#include "printing/report/main.h"
#include "printing/report/report_state.h"
#include "tests/printing/report/report_test_support.h"

using automation::CallKind;
using automation::Variant;
namespace fsys = std::filesystem;

namespace {

// Each test gets its own Main object, a folder named after the test, and the seed database. The
// database is built once per program and reopened here. Members are built in declaration order, so
// environment_ resets the report state and starts recording message boxes before main_ exists.
class MainTest : public testing::Test {
protected:
    // The data-directory variable points at this test's folder, which is where
    // PasswordClauseFromTheFileBesideTheComponent writes DBPwd.ini.
    void SetUp() override {
        dbFile_ = report_test::databaseFrom(report_test::fixtureFolder() / "seed.sql");
        database_ = report_test::openDatabase(dbFile_);
        // Naming the folder after the test keeps tests' files apart. create_directories does not
        // fail if the folder already exists, so a rerun in the same scratch folder is fine.
        folder_ = report_test::scratchFolder() / testing::UnitTest::GetInstance()->current_test_info()->name();
        fsys::create_directories(folder_);
        ::setenv("BRANTLY_DATA_DIR", folder_.c_str(), 1);
        // DecryptString and GetPwdstrConn depend on these two settings.
        // DecryptStringNeedsTheScramblingSettings clears them to show that the call then raises.
        config::set("Brantly", "DBPasswordShift", "-1");
        config::set("Brantly", "DBPasswordBlankCode", "64");
    }
    // Both the variable and the config overrides are process-wide, so they are undone here to keep
    // the next test from inheriting them.
    void TearDown() override {
        ::unsetenv("BRANTLY_DATA_DIR");
        config::clearSet();
    }

    // The template always goes to the same file name, so each call overwrites the previous one.
    // The loop in GetHTMLShowsFailuresAndGivesEmpty relies on this to try one template per case.
    fsys::path templateFile(const std::string& text) {
        auto file = folder_ / "template.htm";
        report_test::writeBytes(file, text);
        return file;
    }

    report_test::ReportEnvironment environment_;
    fsys::path dbFile_, folder_;
    db::DatabaseRef database_;
    // A fresh Main per test matters because the object remembers a DBPwd.ini it did not find (see
    // the password test).
    std::shared_ptr<report::Main> main_ = std::make_shared<report::Main>();
};

}  // namespace

// GetHTML shortens the caller's query, keeps the rows grouped by client, and removes any file
// already at the destination.
TEST_F(MainTest, GetHTMLCutsTheCallersOrderByAndDeletesTheDestination) {
    auto tpl = templateFile("<GROUPH C Client>[Client]:</GROUPH C><DETAIL>[ID],</DETAIL>");
    auto destination = folder_ / "old.html";
    report_test::writeBytes(destination, "old");
    std::vector<Variant> args{Variant(database_), Variant("SELECT * FROM tvSales ORDER BY ID DESC"),
                              Variant(tpl.string()), Variant(destination.string())};
    // call takes the argument vector itself, not a copy, so a change GetHTML makes to a
    // by-reference argument shows up in args afterwards.
    Variant text = main_->call("GetHTML", args);
    EXPECT_EQ(text, Variant("Acme:3,2,1,Beta:5,4,"));
    // The query comes back cut just before ORDER BY, with the space that preceded it kept.
    EXPECT_EQ(args[1], Variant("SELECT * FROM tvSales "));  // by reference
    EXPECT_FALSE(fsys::exists(destination));
}

// Each failure case must give an empty Variant and exactly one information box with a non-empty
// text.
TEST_F(MainTest, GetHTMLShowsFailuresAndGivesEmpty) {
    struct Case {
        const char* name;
        std::string sql;
        std::string templateText;
    } cases[] = {
        {"no row", "SELECT * FROM tvSales WHERE ID = 0", "<DETAIL>[ID]</DETAIL>"},
        {"query refused", "SELECT * FROM NoSuchTable", "<DETAIL>[ID]</DETAIL>"},
        {"group column missing", "SELECT ID FROM tvSales", "<GROUPH G Client>[ID]</GROUPH G>"},
        {"group column not a plain name", "SELECT * FROM tvSales", "<GROUPH G Client)--x>h</GROUPH G>"},
        {"sum tag not closed", "SELECT * FROM tvSales", "<GROUPH G Client>[SUM(Amount</GROUPH G>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Records are cleared per case, so the size check of 1 counts only this case's box.
        environment_.ui().clearRecords();
        auto tpl = templateFile(c.templateText);
        Variant text = main_->callValues("GetHTML", {Variant(database_), Variant(c.sql), Variant(tpl.string()),
                                                     Variant((folder_ / "out.html").string())});
        EXPECT_TRUE(text.isEmpty());
        auto messages = environment_.ui().messages();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].title, "Brantly");
        EXPECT_EQ(messages[0].icon, ui::Icon::Information);
        EXPECT_FALSE(messages[0].text.empty());
    }
    // A failure of a lower layer comes after what was not done.
    environment_.ui().clearRecords();
    // A plain file where the destination's folder should be means the output cannot be written.
    // Combined with a missing template, this shows that the single box names the unmade report
    // first and the missing file after it.
    const auto blocked = folder_ / "blocked";
    report_test::writeBytes(blocked, "a file where a folder should be");
    main_->callValues("GetHTML", {Variant(database_), Variant("SELECT * FROM tvSales"),
                                  Variant((folder_ / "none.htm").string()), Variant((blocked / "out.html").string())});
    ASSERT_EQ(environment_.ui().messages().size(), 1u);
    // rfind with position 0 is a prefix test: it returns 0 only when the text starts with the
    // given sentences.
    EXPECT_EQ(environment_.ui().messages()[0].text.rfind("No se generó el reporte.\nNo se encontró ", 0), 0u)
        << environment_.ui().messages()[0].text;
    // With no destination given, a missing template still gives an empty result.
    Variant missing = main_->callValues("GetHTML", {Variant(database_), Variant("SELECT * FROM tvSales"),
                                                    Variant((folder_ / "none.htm").string()), Variant("")});
    EXPECT_TRUE(missing.isEmpty());
}

// The byte 0xE1 comes back as one byte, the line break inside the template is gone, and the file
// ends in CRLF.
TEST_F(MainTest, GenerateReportWritesWindows1252WithAFinalLineBreak) {
    auto tpl = templateFile("<p>[Product] \xe1\r\n</p>");
    auto out = folder_ / "report.html";
    main_->callValues("GenerateReport", {Variant(database_), Variant("SELECT * FROM tvSales WHERE ID = 2"),
                                         Variant(tpl.string()), Variant(out.string())});
    EXPECT_EQ(report_test::readBytes(out), "<p>Tuerca \xe1</p>\r\n");
}

// GenerateReport raises instead of showing a box. The report written earlier at the same path is
// removed, not kept.
TEST_F(MainTest, GenerateReportRaisesInsteadOfWritingAFailedReport) {
    auto out = folder_ / "report.html";
    report_test::writeBytes(out, "an earlier report");
    auto tpl = templateFile("<DETAIL>[ID]</DETAIL>");
    try {
        main_->callValues("GenerateReport", {Variant(database_), Variant("SELECT * FROM tvSales WHERE ID = 0"),
                                             Variant(tpl.string()), Variant(out.string())});
        ADD_FAILURE() << "no error";
    } catch (const automation::AutomationError& e) {
        EXPECT_FALSE(e.description().empty());
    }
    EXPECT_FALSE(fsys::exists(out));
    EXPECT_TRUE(environment_.ui().messages().empty());
}

// GetHTML2 opens the database from its path and leaves it open in the report state. The optional
// fifth argument, 3, becomes ReportLanguage. A path with no database file raises.
TEST_F(MainTest, GetHTML2OpensTheFileAndKeepsTheDatabase) {
    auto tpl = templateFile("[Client]");
    Variant text = main_->callValues("GetHTML2", {Variant(dbFile_.string()), Variant("SELECT * FROM tvSales"),
                                                  Variant(tpl.string()), Variant(""), Variant(std::int16_t{3})});
    EXPECT_EQ(text, Variant("Acme"));
    ASSERT_TRUE(report::reportState().ReportDatabase);
    EXPECT_TRUE(report::reportState().ReportDatabase->isOpen());
    EXPECT_EQ(report::reportState().ReportLanguage, 3);

    EXPECT_THROW(main_->callValues("GetHTML2", {Variant((folder_ / "missing.sqlite").string()),
                                                Variant("SELECT * FROM tvSales"), Variant(tpl.string()), Variant("")}),
                 automation::AutomationError);
}

// The first call finds no DBPwd.ini, so the clause is empty. Only the file's first line is used.
// "DAO" and "dao" give different clause forms, so the engine name is matched case-sensitively.
TEST_F(MainTest, PasswordClauseFromTheFileBesideTheComponent) {
    EXPECT_EQ(main_->callValues("GetPwdstrConn", {Variant("DAO")}), Variant(""));
    // "tfdsfu" shifted by -1 is "secret"; the special code 64 ("A" - 1) stands for a blank.
    report_test::writeBytes(folder_ / "DBPwd.ini", "tfdsAfu\r\nsecond line");
    // This object found the file missing once and does not look again.
    EXPECT_EQ(main_->callValues("GetPwdstrConn", {Variant("DAO")}), Variant(""));

    auto other = std::make_shared<report::Main>();
    EXPECT_EQ(other->callValues("GetPwdstrConn", {Variant("DAO")}), Variant(";PWD=secr et"));
    EXPECT_EQ(other->callValues("GetPwdstrConn", {Variant("dao")}), Variant(";Jet OLEDB:Database Password=secr et"));
    EXPECT_EQ(other->callValues("DecryptString", {Variant("tfdsfu")}), Variant("secret"));
}

// Clearing the config drops the two settings that SetUp made.
TEST_F(MainTest, DecryptStringNeedsTheScramblingSettings) {
    config::clearSet();
    EXPECT_THROW(main_->callValues("DecryptString", {Variant("x")}), automation::AutomationError);
}

// Dispatch identifiers reach the same properties as member names: the printer name put by
// identifier reads back by name.
TEST_F(MainTest, PropertiesAndDispatchIdentifiers) {
    std::vector<Variant> none;
    std::vector<Variant> copies{Variant(std::int16_t{4})};
    main_->invoke(0x40030004, CallKind::PropertyPut, copies);
    EXPECT_EQ(main_->invoke(0x40030004, CallKind::PropertyGet, none), Variant(std::int16_t{4}));
    std::vector<Variant> printer{Variant("Laser")};
    main_->invoke(0x40030003, CallKind::PropertyPut, printer);
    EXPECT_EQ(main_->get("objPrinterName"), Variant("Laser"));

    const std::pair<const char*, const char*> images[] = {{"http://img", "http://img/"}, {"http://img/", "http://img/"}, {"", "/"}};
    for (auto [given, stored] : images) {
        std::vector<Variant> value{Variant(given)};
        main_->invoke(0x68030005, CallKind::PropertyPut, value);
        EXPECT_EQ(report::reportState().URLImages, stored);
    }
    EXPECT_THROW(main_->get("URLImages"), automation::AutomationError);  // write-only

    std::vector<Variant> engine{Variant("DAO")};
    EXPECT_EQ(main_->invoke(0x60030006, CallKind::Method, engine), Variant(""));
    const char* order[] = {"GenerateReport", "OpenReport", "PrintReport", "objPrinterName", "NbrCopies",
                           "GetHTML", "GetHTML2", "URLImages", "GetPwdstrConn", "DecryptString"};
    const auto& members = main_->classInfo().members();
    // The class lists exactly these ten members in this order, so adding or reordering a member
    // changes this test.
    ASSERT_EQ(members.size(), std::size(order));
    for (std::size_t i = 0; i < members.size(); ++i) EXPECT_EQ(members[i].name, order[i]);
}

// A recording shell stands in for the system one. Its open result of false must produce no
// message. The path containing a space reaches the shell as one string.
TEST_F(MainTest, OpenReportHandsTheFileToTheShell) {
    auto recorder = std::make_shared<shell::RecordingShell>();
    shell::install(recorder);
    recorder->setOpenResult(false);  // no program for the file: nothing is reported
    main_->callValues("OpenReport", {Variant("/tmp/a report.html")});
    // The shell is uninstalled before the expectations, so a failed check cannot leave the
    // recorder in place for later tests.
    shell::install(nullptr);
    EXPECT_EQ(recorder->opened(), std::vector<std::string>{"/tmp/a report.html"});
    EXPECT_TRUE(environment_.ui().messages().empty());
}
