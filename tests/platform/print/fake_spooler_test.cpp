#include "platform/print/fake_spooler.h"

#include <gtest/gtest.h>

#include "platform/print/cups_spooler.h"

namespace {

using namespace print;

PrinterRecord printerNamed(const std::string& name, std::int32_t attributes = printer_attribute::Local) {
    PrinterRecord record;
    record.printerName = name;
    record.attributes = attributes;
    return record;
}

JobRecord jobNumbered(std::int32_t id, const std::string& document) {
    JobRecord job;
    job.id = id;
    job.document = document;
    job.userName = "cajero";
    job.size = 2048;
    job.totalPages = 2;
    job.submitted = std::chrono::sys_days{std::chrono::year{2024} / 3 / 15} + std::chrono::hours{17};
    return job;
}

class FakeSpoolerTest : public ::testing::Test {
protected:
    void SetUp() override {
        spooler.addPrinter(printerNamed("Laser", printer_attribute::Local | printer_attribute::Default));
        spooler.addPrinter(printerNamed("Etiquetas"));
    }
    FakeSpooler spooler;
};

TEST_F(FakeSpoolerTest, DefaultSwitchesAndIsRestored) {
    ASSERT_EQ(spooler.defaultPrinter(), "Laser");
    EXPECT_TRUE(spooler.setDefaultPrinter("ETIQUETAS"));
    EXPECT_EQ(spooler.defaultPrinter(), "Etiquetas");  // spelled as the printer list spells it
    EXPECT_NE(spooler.printer("Etiquetas").attributes & printer_attribute::Default, 0);
    EXPECT_EQ(spooler.printer("Laser").attributes & printer_attribute::Default, 0);

    EXPECT_TRUE(spooler.setDefaultPrinter("Laser"));
    EXPECT_EQ(spooler.defaultPrinter(), "Laser");
    EXPECT_EQ(spooler.defaultHistory(), (std::vector<std::string>{"Etiquetas", "Laser"}));
}

TEST_F(FakeSpoolerTest, UnknownNameLeavesTheDefaultAndEmptyNameKeepsIt) {
    EXPECT_FALSE(spooler.setDefaultPrinter("Nowhere"));
    EXPECT_TRUE(spooler.setDefaultPrinter(""));
    EXPECT_EQ(spooler.defaultPrinter(), "Laser");
    EXPECT_TRUE(spooler.defaultHistory().empty());

    spooler.removePrinter("Laser");
    EXPECT_EQ(spooler.defaultPrinter(), "");
    EXPECT_TRUE(spooler.setDefaultPrinter(""));  // with no default, the first printer
    EXPECT_EQ(spooler.defaultPrinter(), "Etiquetas");
}

TEST_F(FakeSpoolerTest, MissingPrinterIsAnErrorNotAReadyPrinter) {
    EXPECT_EQ(spooler.findPrinter("Nowhere"), std::nullopt);
    EXPECT_EQ(spooler.printer("Laser").status, 0);
    try {
        spooler.printer("Nowhere");
        FAIL() << "a missing printer must raise";
    } catch (const SpoolerError& e) {
        EXPECT_EQ(e.code(), spooler_error::InvalidPrinterName);
        EXPECT_EQ(e.number(), automation::errors::ObjectError + spooler_error::InvalidPrinterName);
    }
    EXPECT_THROW(spooler.jobs("Nowhere"), SpoolerError);
    EXPECT_FALSE(spooler.controlPrinter("Nowhere", PrinterControl::Pause));
}

TEST_F(FakeSpoolerTest, ScriptedStatusChangesReadByRead) {
    spooler.scriptStatus("Laser", {printer_status::Printing, printer_status::Printing | printer_status::PaperOut, 0});
    std::vector<std::int32_t> seen;
    for (int i = 0; i < 4; ++i) seen.push_back(spooler.printer("Laser").status);
    EXPECT_EQ(seen, (std::vector<std::int32_t>{0x400, 0x410, 0, 0}));
    EXPECT_EQ(spooler.recordReads("Laser"), 4);
    spooler.setStatus("Laser", printer_status::Offline);
    EXPECT_EQ(spooler.printer("laser").status, printer_status::Offline);
}

TEST_F(FakeSpoolerTest, JobsListInQueueOrderAndFollowControlCommands) {
    spooler.addJob("Laser", jobNumbered(26, "Factura A-12.htm"));
    spooler.addJob("Laser", jobNumbered(27, "Factura A-13.htm"));
    spooler.addJob("Laser", jobNumbered(30, "Etiquetas"));

    auto jobs = spooler.jobs("Laser");
    ASSERT_EQ(jobs.size(), 3u);
    EXPECT_EQ(jobs[0].id, 26);
    EXPECT_EQ(jobs[0].printerName, "Laser");
    EXPECT_EQ(jobs[2].position, 3);
    EXPECT_EQ(jobs[1], [] {
        auto expected = jobNumbered(27, "Factura A-13.htm");
        expected.printerName = "Laser";
        expected.position = 2;
        return expected;
    }());
    EXPECT_EQ(spooler.printer("Laser").jobs, 3);

    EXPECT_TRUE(spooler.controlJob("Laser", 27, JobControl::Pause));
    EXPECT_TRUE(spooler.setJobPosition("Laser", 30, 1));
    EXPECT_FALSE(spooler.setJobPosition("Laser", 30, 0));
    EXPECT_TRUE(spooler.controlJob("Laser", 26, JobControl::Cancel));
    EXPECT_FALSE(spooler.controlJob("Laser", 99, JobControl::Resume));
    EXPECT_FALSE(spooler.controlJob("Etiquetas", 27, JobControl::Resume));  // not that printer's job

    jobs = spooler.jobs("Laser");
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_EQ(jobs[0].id, 30);
    EXPECT_EQ(jobs[0].position, 1);
    EXPECT_EQ(jobs[1].id, 27);
    EXPECT_EQ(jobs[1].status, job_status::Paused);
    EXPECT_TRUE(spooler.jobs("Etiquetas").empty());

    EXPECT_TRUE(spooler.controlPrinter("Laser", PrinterControl::Purge));
    EXPECT_EQ(spooler.printer("Laser").jobs, 0);
}

TEST_F(FakeSpoolerTest, UnreachableSpoolerRaisesFromEveryCall) {
    spooler.failWith(spooler_error::ServerUnavailable);
    EXPECT_THROW(spooler.printers(), SpoolerError);
    EXPECT_THROW(spooler.defaultPrinter(), SpoolerError);
    EXPECT_THROW(spooler.setDefaultPrinter("Laser"), SpoolerError);
    try {
        spooler.findPrinter("Laser");
        FAIL();
    } catch (const SpoolerError& e) {
        EXPECT_EQ(e.code(), spooler_error::ServerUnavailable);
        EXPECT_EQ(e.description(), "The RPC server is unavailable.");
    }
    spooler.failWith(0);
    EXPECT_EQ(spooler.printers().size(), 2u);
}

TEST(SpoolerInstallTest, InstalledSpoolerServesTheProcessUntilRemoved) {
    auto fake = std::make_shared<FakeSpooler>();
    install(fake);
    EXPECT_EQ(current(), fake);
    install(nullptr);
    EXPECT_NE(dynamic_cast<CupsSpooler*>(current().get()), nullptr);
}

}  // namespace
