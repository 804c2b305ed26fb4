// PrintBarCode and PrintBarCode2: the labels of every record as one job of the chosen printer,
// the user's default printer never changed, and the failures that end the call with a message.
#include <gtest/gtest.h>

#include <cstdlib>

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
    EXPECT_TRUE(env_.spooler().defaultHistory().empty());  // the user's default is never touched
    EXPECT_EQ(env_.spooler().defaultPrinter(), "Office");
    EXPECT_TRUE(env_.logLines().empty());
    EXPECT_TRUE(env_.ui().messages().empty());
}

TEST_F(PrintBarCodeTest, TheJobGoesToTheChosenPrinterOrIsRefusedWithAMessage) {
    struct Case {
        const char* printer;
        const char* printedOn;  // nullptr: refused
    };
    const Case cases[] = {
        {"", "Office"},        // no name: the default printer
        {"Office", "Office"},
        {"zebra", "zebra"},    // the spooler knows names without regard to letter case
        {"Nowhere", nullptr},  // never handed to the default instead
    };
    for (const Case& c : cases) {
        labels_test::LabelsEnvironment env;
        ::setenv("PRINTER", "Office", 1);  // the environment's default does not decide either
        main_->PrintBarCode(template_.string(), 1, Variant(database_), "Products", c.printer);
        ::unsetenv("PRINTER");
        EXPECT_TRUE(env.spooler().defaultHistory().empty()) << c.printer;
        EXPECT_EQ(env.spooler().defaultPrinter(), "Office");
        if (c.printedOn == nullptr) {
            EXPECT_TRUE(env.sink().documents().empty());
            ASSERT_EQ(env.ui().messages().size(), 1u);
            EXPECT_EQ(env.ui().messages()[0].text, "La impresora 'Nowhere' no existe");
            EXPECT_EQ(env.ui().messages()[0].title, "Impresión de código de barras");
            continue;
        }
        ASSERT_EQ(env.sink().documents().size(), 1u) << c.printer;
        EXPECT_EQ(env.sink().documents()[0].printer, c.printedOn) << c.printer;
        EXPECT_TRUE(env.ui().messages().empty()) << c.printer;
    }
}

TEST_F(PrintBarCodeTest, WithoutANameAndWithoutADefaultPrinterNothingIsPrinted) {
    env_.spooler().removePrinter("Office");  // the default goes with it
    printCodes(1, "");
    EXPECT_TRUE(env_.sink().documents().empty());
    ASSERT_EQ(env_.ui().messages().size(), 1u);
    EXPECT_EQ(env_.ui().messages()[0].text, "No hay una impresora predeterminada");
}

TEST_F(PrintBarCodeTest, NoCopiesPrintNothing) {
    for (std::int16_t copies : {0, -3}) {
        labels_test::LabelsEnvironment env;
        main_->PrintBarCode(template_.string(), copies, Variant(database_), "Products", "Zebra");
        EXPECT_TRUE(env.sink().documents().empty()) << copies;
        EXPECT_TRUE(env.spooler().defaultHistory().empty()) << copies;
        EXPECT_TRUE(env.ui().messages().empty()) << copies;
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

TEST_F(PrintBarCodeTest, RecordsThatCannotBeReadAreToldAndPrintNothing) {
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
        ASSERT_EQ(env.ui().messages().size(), 1u) << c.what;
        EXPECT_EQ(env.ui().messages()[0].text.rfind("No se pudo abrir '" + c.table + "': ", 0), 0u)
            << env.ui().messages()[0].text;
        EXPECT_EQ(env.ui().messages()[0].title, "Impresión de código de barras");
    }
}

TEST_F(PrintBarCodeTest, AMissingColumnFillsEmptyAndIsRecordedOnce) {
    labels_test::writeBytes(template_, "[Code] [Nope]|\r\n");
    printCodes(2, "");
    EXPECT_EQ(printedPages().size(), 6u);
    EXPECT_EQ(printedPages()[0], "A-001 |\n");
    ASSERT_EQ(env_.logLines().size(), 1u);
    EXPECT_NE(env_.logLines()[0].find("Nope"), std::string::npos);
}

TEST_F(PrintBarCodeTest, AJobThePrinterRefusesIsTold) {
    env_.sink().failWith("The printer refused the job");
    printCodes(1, "Zebra");
    ASSERT_EQ(env_.ui().messages().size(), 1u);
    EXPECT_EQ(env_.ui().messages()[0].text, "No se pudieron imprimir las etiquetas: The printer refused the job");
    EXPECT_TRUE(env_.spooler().defaultHistory().empty());
}

TEST_F(PrintBarCodeTest, AnUnreachableSpoolerIsToldInSpanish) {
    env_.spooler().failWith(print::spooler_error::ServerUnavailable);
    printCodes(1, "Zebra");
    env_.spooler().failWith(0);
    EXPECT_TRUE(env_.sink().documents().empty());
    ASSERT_EQ(env_.ui().messages().size(), 1u);
    EXPECT_EQ(env_.ui().messages()[0].text, "No se imprimieron las etiquetas.\n" + std::string(print::UnreachableMessage));
}

TEST_F(PrintBarCodeTest, PrintBarCode2OpensTheFileOrSaysItIsMissing) {
    main_->PrintBarCode2(template_.string(), 1, labels_test::fixtureDatabase().string(), "Q-Labels Cheap", "Zebra");
    ASSERT_EQ(env_.sink().documents().size(), 1u);
    EXPECT_EQ(printedPages(), (std::vector<std::string>{"A-001\n", "B-002\n"}));
    EXPECT_EQ(env_.sink().documents()[0].printer, "Zebra");

    const std::string missing = (labels_test::scratchFolder() / "none.db").string();
    for (const std::string& file : {missing, std::string()}) {
        labels_test::LabelsEnvironment env;
        main_->PrintBarCode2(template_.string(), 1, file, "Products", "Zebra");
        EXPECT_TRUE(env.sink().documents().empty());
        ASSERT_EQ(env.ui().messages().size(), 1u) << file;
        EXPECT_EQ(env.ui().messages()[0].text, "Archivo '" + file + "' no encontrado");
    }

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
