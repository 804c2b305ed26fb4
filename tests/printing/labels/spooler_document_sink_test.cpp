// Printed documents as spooler jobs, against the tests' own CUPS daemon: a stopped printer keeps
// the job in its queue, where the test reads it back.
#include <gtest/gtest.h>

#include "platform/print/cups_spooler.h"
#include "printing/labels/spooler_document_sink.h"
#include "tests/printing/labels/labels_test_support.h"
#include "tests/support/cups_daemon.h"

namespace fsys = std::filesystem;

namespace {

class SpoolerDocumentSinkTest : public testing::Test {
protected:
    void SetUp() override {
        const auto name = testing::UnitTest::GetInstance()->current_test_info()->name();
        if (auto why = cups_test::use(labels_test::scratchFolder() / name); !why.empty()) GTEST_SKIP() << why;
        print::install(std::make_shared<print::CupsSpooler>());
    }
    void TearDown() override { print::install(nullptr); }
};

// The spooled copy of the job's document.
std::string spooledDocument(std::int32_t job) {
    char name[32];
    std::snprintf(name, sizeof name, "d%05d-001", job);
    return labels_test::readBytes(cups_test::spoolFolder() / name);
}

}  // namespace

TEST_F(SpoolerDocumentSinkTest, OneTextJobOnTheDocumentsPrinter) {
    const labels::PrintedDocument document{"Tivoran", {"A-001\nTornillo\n", "B-002\n"}, "EnEspera"};
    labels::SpoolerDocumentSink().submit(document);

    const auto jobs = print::current()->jobs("EnEspera");
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].document, "Tivoran");
    EXPECT_EQ(jobs[0].datatype, "text/plain");
    EXPECT_EQ(spooledDocument(jobs[0].id), "A-001\nTornillo\n\fB-002\n");
    EXPECT_EQ(print::current()->defaultPrinter(), "Oficina");
}

TEST_F(SpoolerDocumentSinkTest, AnUnknownPrinterIsRaisedAndNothingQueued) {
    labels::SpoolerDocumentSink sink;
    EXPECT_FALSE(sink.knowsPrinter("Zebra"));
    EXPECT_TRUE(sink.knowsPrinter("reservada"));
    EXPECT_THROW(print::current()->printText("Zebra", "Tivoran", "x\n"), std::exception);
    EXPECT_TRUE(print::current()->jobs("Reservada").empty());
}
