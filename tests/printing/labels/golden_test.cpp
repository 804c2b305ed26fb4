// Every folder of tests/fixtures/labels is one call: its template over the fixture database
// must print exactly its expected pages, as one document on the default printer.
#include <gtest/gtest.h>

#include <fstream>

#include "printing/labels/print_bar_code.h"
#include "tests/printing/labels/labels_test_support.h"

namespace fsys = std::filesystem;

TEST(LabelCases, EachFolderPrintsItsExpectedPages) {
    int cases = 0;
    for (const auto& entry : fsys::directory_iterator(labels_test::fixtureFolder())) {
        if (!entry.is_directory()) continue;
        ++cases;
        const fsys::path folder = entry.path();
        SCOPED_TRACE(folder.filename().string());
        labels_test::LabelsEnvironment environment;

        std::ifstream call(folder / "call.txt");
        std::string tableOrQuery, copies;
        std::getline(call, tableOrQuery);
        std::getline(call, copies);

        auto database = db::Database::open(labels_test::fixtureDatabase().string());
        labels::printBarCode((folder / "template.txt").string(), static_cast<std::int16_t>(std::stoi(copies)), database,
                             tableOrQuery, "");

        const auto documents = environment.sink().documents();
        ASSERT_EQ(documents.size(), 1u);
        EXPECT_EQ(documents[0].printer, "Office");
        EXPECT_EQ(labels_test::pagesText(documents[0].document), labels_test::readBytes(folder / "expected.txt"));
        EXPECT_TRUE(environment.ui().messages().empty());
    }
    EXPECT_GT(cases, 0);
}
