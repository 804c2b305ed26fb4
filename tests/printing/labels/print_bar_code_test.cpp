// PrintBarCode and PrintBarCode2: the labels of every record, on the chosen printer, the default
// printer switched and restored, and the failures that end the call instead of hanging it.
#include <gtest/gtest.h>

#include "platform/automation/error.h"
#include "printing/labels/main.h"
#include "tests/printing/labels/labels_test_support.h"

using automation::Variant;
namespace fsys = std::filesystem;

namespace {

class PrintBarCodeTest : public testing::Test {
protected:
    void SetUp() override {
        template_ = labels_test::scratchFolder() / "code.txt";
        labels_test::writeBytes(template_, "[Code]\r\n");
    }

    void printCodes(std::int16_t copies, const std::string& printer) {
        main_->PrintBarCode(template_.string(), copies, Variant(database_),
                            "SELECT * FROM Products WHERE ID <= 3 ORDER BY ID", printer);
    }

    std::vector<std::string> printedPages(std::size_t document = 0) {
        auto documents = env_.sink().documents();
        return document < documents.size() ? documents[document].document.pages : std::vector<std::string>{};
    }

    labels_test::LabelsEnvironment env_;
    fsys::path template_;
    db::DatabaseRef database_ = db::Database::open(labels_test::fixtureDatabase().string());
    std::shared_ptr<labels::clsMain> main_ = std::make_shared<labels::clsMain>();
};

}  // namespace

TEST_F(PrintBarCodeTest, EveryRecordAsManyTimesAsAskedOnTheChosenPrinter) {
    printCodes(2, "Zebra");
    const auto documents = env_.sink().documents();
    ASSERT_EQ(documents.size(), 1u);  // the document is ended once
    EXPECT_EQ(documents[0].printer, "Zebra");
    EXPECT_EQ(documents[0].document.pages,
              (std::vector<std::string>{"A-001\n", "A-001\n", "B-002\n", "B-002\n", "C-003\n", "C-003\n"}));
    EXPECT_EQ(env_.spooler().defaultHistory(), (std::vector<std::string>{"Zebra", "Office"}));
    EXPECT_EQ(env_.spooler().defaultPrinter(), "Office");
    EXPECT_TRUE(env_.logLines().empty());
}

TEST_F(PrintBarCodeTest, TheDefaultPrinterIsOnlySwitchedForAnotherName) {
    struct Case {
        const char* printer;
        std::vector<std::string> history;
        const char* printedOn;
    };
    const Case cases[] = {
        {"", {}, "Office"},
        {"Office", {}, "Office"},
        {"office", {"Office", "Office"}, "Office"},  // names are compared exactly
        {"Nowhere", {"Office"}, "Office"},           // no such printer: the default stays, is set again
    };
    for (const Case& c : cases) {
        labels_test::LabelsEnvironment env;
        main_->PrintBarCode(template_.string(), 1, Variant(database_), "Products", c.printer);
        EXPECT_EQ(env.spooler().defaultHistory(), c.history) << c.printer;
        ASSERT_EQ(env.sink().documents().size(), 1u);
        EXPECT_EQ(env.sink().documents()[0].printer, c.printedOn) << c.printer;
        EXPECT_EQ(env.spooler().defaultPrinter(), "Office");
    }
}

TEST_F(PrintBarCodeTest, NoCopiesPrintNothingAndStillRestoreThePrinter) {
    for (std::int16_t copies : {0, -3}) {
        labels_test::LabelsEnvironment env;
        main_->PrintBarCode(template_.string(), copies, Variant(database_), "Products", "Zebra");
        EXPECT_TRUE(env.sink().documents().empty()) << copies;
        EXPECT_EQ(env.spooler().defaultHistory(), (std::vector<std::string>{"Zebra", "Office"})) << copies;
    }
}

TEST_F(PrintBarCodeTest, AMissingTemplateIsToldAndNothingElseHappens) {
    const std::string missing = (labels_test::scratchFolder() / "nowhere.txt").string();
    main_->PrintBarCode(missing, 1, Variant(database_), "Products", "Zebra");
    const auto messages = env_.ui().messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "Archivo '" + missing + "' no encontrado");
    EXPECT_EQ(messages[0].title, "Impresión de código de barras");
    EXPECT_EQ(messages[0].icon, ui::Icon::Information);
    EXPECT_TRUE(env_.sink().documents().empty());
    EXPECT_TRUE(env_.spooler().defaultHistory().empty());

    // A folder is no template either.
    main_->PrintBarCode(labels_test::scratchFolder().string(), 1, Variant(database_), "Products", "");
    EXPECT_EQ(env_.ui().messages().size(), 2u);
}

TEST_F(PrintBarCodeTest, RecordsThatCannotBeReadPrintNothingButEndTheCall) {
    struct Case {
        const char* what;
        Variant database;
        std::string table;
    };
    const Case cases[] = {
        {"unknown table", Variant(database_), "NoSuchTable"},
        {"query the engine rejects", Variant(database_), "SELECT FROM WHERE"},
        {"no database", Variant(), "Products"},
    };
    for (const Case& c : cases) {
        labels_test::LabelsEnvironment env;
        main_->PrintBarCode(template_.string(), 1, c.database, c.table, "Zebra");
        EXPECT_TRUE(env.sink().documents().empty()) << c.what;
        EXPECT_EQ(env.spooler().defaultPrinter(), "Office") << c.what;
        ASSERT_EQ(env.logLines().size(), 1u) << c.what;
        EXPECT_EQ(env.logLines()[0].rfind("Tivoran: printing the labels of ", 0), 0u) << env.logLines()[0];
    }
}

TEST_F(PrintBarCodeTest, AMissingColumnIsRecordedOnceAndTheLabelsStillPrint) {
    labels_test::writeBytes(template_, "[Code] [Nope]\r\n");
    printCodes(2, "");
    EXPECT_EQ(printedPages().size(), 6u);
    EXPECT_EQ(printedPages()[0], "A-001 [Nope]\n");
    ASSERT_EQ(env_.logLines().size(), 1u);
    EXPECT_NE(env_.logLines()[0].find("Nope"), std::string::npos);
}

TEST_F(PrintBarCodeTest, APrinterThatRefusesTheJobIsRecordedAndTheDefaultRestored) {
    env_.sink().failWith("The printer refused the job");
    printCodes(1, "Zebra");
    EXPECT_EQ(env_.spooler().defaultPrinter(), "Office");
    ASSERT_EQ(env_.logLines().size(), 1u);
    EXPECT_EQ(env_.logLines()[0], "Tivoran: handing the labels to the printer: skipped: The printer refused the job");
}

TEST_F(PrintBarCodeTest, AnUnreachableSpoolerStillPrintsAndLeavesTheDefaultAlone) {
    env_.spooler().failWith(print::spooler_error::ServerUnavailable);
    printCodes(1, "Zebra");
    ASSERT_EQ(env_.sink().documents().size(), 1u);
    EXPECT_EQ(env_.sink().documents()[0].document.pages.size(), 3u);
    // Reading the default, switching, and restoring (the previous default is unknown).
    EXPECT_EQ(env_.logLines().size(), 3u);
    env_.spooler().failWith(0);
    EXPECT_TRUE(env_.spooler().defaultHistory().empty());
}

TEST_F(PrintBarCodeTest, PrintBarCode2OpensTheFileOrDoesNothing) {
    main_->PrintBarCode2(template_.string(), 1, labels_test::fixtureDatabase().string(), "Q-Labels Cheap", "Zebra");
    ASSERT_EQ(env_.sink().documents().size(), 1u);
    EXPECT_EQ(printedPages(), (std::vector<std::string>{"A-001\n", "B-002\n"}));
    EXPECT_EQ(env_.sink().documents()[0].printer, "Zebra");

    main_->PrintBarCode2(template_.string(), 1, (labels_test::scratchFolder() / "none.db").string(), "Products", "Zebra");
    main_->PrintBarCode2(template_.string(), 1, "", "Products", "Zebra");
    EXPECT_EQ(env_.sink().documents().size(), 1u);
    EXPECT_TRUE(env_.ui().messages().empty());
    EXPECT_EQ(env_.spooler().defaultHistory(), (std::vector<std::string>{"Zebra", "Office"}));

    // A file that is not a database reaches the caller.
    EXPECT_THROW(main_->PrintBarCode2(template_.string(), 1, template_.string(), "Products", ""),
                 automation::AutomationError);
}

TEST_F(PrintBarCodeTest, LateBoundCallsWithAndWithoutThePrinterName) {
    main_->callValues("PrintBarCode", {Variant(template_.string()), Variant("1"), Variant(database_),
                                       Variant("SELECT * FROM Products WHERE ID = 2")});
    main_->callValues("PrintBarCode2", {Variant(template_.string()), Variant(std::int16_t{1}),
                                        Variant(labels_test::fixtureDatabase().string()),
                                        Variant("SELECT * FROM Products WHERE ID = 3"), Variant("Zebra")});
    std::vector<Variant> byDispatchId{Variant(template_.string()), Variant(std::int16_t{1}),
                                      Variant(labels_test::fixtureDatabase().string()),
                                      Variant("SELECT * FROM Products WHERE ID = 1")};
    main_->invoke(0x60030001, automation::CallKind::Method, byDispatchId);
    const auto documents = env_.sink().documents();
    ASSERT_EQ(documents.size(), 3u);
    EXPECT_EQ(documents[0].document.pages, (std::vector<std::string>{"B-002\n"}));
    EXPECT_EQ(documents[0].printer, "Office");
    EXPECT_EQ(documents[1].document.pages, (std::vector<std::string>{"C-003\n"}));
    EXPECT_EQ(documents[1].printer, "Zebra");
    EXPECT_EQ(documents[2].document.pages, (std::vector<std::string>{"A-001\n"}));
    EXPECT_EQ(main_->classInfo().find("ReplaceText"), nullptr);  // private
}
