// The printer object: lines on pages, one document per EndDoc, nothing handed over for nothing
// printed; documents written to a file when the setting asks for it.
#include <gtest/gtest.h>

#include "platform/config/config.h"
#include "printing/labels/file_document_sink.h"
#include "printing/labels/printer_object.h"
#include "tests/printing/labels/labels_test_support.h"

using namespace labels;

TEST(PrinterObject, PagesAndLinesOfOneDocument) {
    labels_test::LabelsEnvironment environment;
    PrinterObject printer("Tivoran", "");
    printer.Print("A\r\nB");
    printer.Print("C\rD\nE");
    printer.NewPage();
    printer.Print("");
    printer.NewPage();  // the last page ended: no empty page after it
    printer.EndDoc();

    auto documents = environment.sink().documents();
    ASSERT_EQ(documents.size(), 1u);
    EXPECT_EQ(documents[0].document.title, "Tivoran");
    EXPECT_EQ(documents[0].document.pages, (std::vector<std::string>{"A\nB\nC\nD\nE\n", "\n"}));
    EXPECT_EQ(documentText(documents[0].document), "A\nB\nC\nD\nE\n\f\n");

    printer.EndDoc();  // nothing printed since: nothing handed over
    printer.Print("next");
    printer.EndDoc();
    documents = environment.sink().documents();
    ASSERT_EQ(documents.size(), 2u);
    EXPECT_EQ(documents[1].document.pages, (std::vector<std::string>{"next\n"}));
}

TEST(PrinterObject, AFailedHandOverIsRaisedAndForgotten) {
    labels_test::LabelsEnvironment environment;
    environment.sink().failWith("The printer refused the job");
    PrinterObject printer("Tivoran", "");
    printer.Print("A");
    EXPECT_THROW(printer.EndDoc(), std::exception);
    printer.EndDoc();  // the failed document is not handed over again
}

TEST(PrinterObject, PrintToFileSettingWritesDocumentsToTheFile) {
    const auto file = labels_test::scratchFolder() / "printed.txt";
    std::filesystem::remove(file);
    config::set("Tivoran", "PrintToFile", file.string());
    labels::installSink(nullptr);
    ASSERT_NE(std::dynamic_pointer_cast<FileDocumentSink>(currentSink()), nullptr);
    PrinterObject printer("Tivoran", "");
    for (const char* text : {"uno", "dos"}) {
        printer.Print(text);
        printer.NewPage();
        printer.Print(text);
        printer.EndDoc();
    }
    config::clearSet();
    EXPECT_EQ(labels_test::readBytes(file), "uno\n\funo\n\fdos\n\fdos\n\f");

    FileDocumentSink nowhere(labels_test::scratchFolder() / "no-such-folder" / "x.txt");
    EXPECT_THROW(nowhere.submit({"Tivoran", {"x\n"}, ""}), std::exception);
}
