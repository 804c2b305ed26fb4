// The printer toolkit over the in-memory spooler: snapshots, status texts and the default printer.
#include <gtest/gtest.h>

#include "platform/print/fake_spooler.h"
#include "printing/printers/printer_info.h"

using namespace printers;

namespace {

class PrinterInfoTest : public testing::Test {
protected:
    void SetUp() override {
        spooler_ = std::make_shared<print::FakeSpooler>();
        print::PrinterRecord office;
        office.printerName = "Office";
        office.attributes = print::printer_attribute::Default | print::printer_attribute::Local;
        spooler_->addPrinter(office);
        print::PrinterRecord laser;
        laser.printerName = "Laser";
        spooler_->addPrinter(laser);
        print::install(spooler_);
    }
    void TearDown() override { print::install(nullptr); }

    std::shared_ptr<print::FakeSpooler> spooler_;
};

}  // namespace

TEST(PrinterStatusText, OneWordPerSingleBitElseHexadecimal) {
    const std::pair<std::int32_t, const char*> cases[] = {
        {0, "Ready"},          {1, "Paused"},        {2, "Error"},       {3, "3"},
        {0x80, "Offline"},     {0x8000, "Initializing"}, {0x1A, "1A"},    {0x1000000, "Power Save Mode"},
        {0x2000000, "2000000"}, {-1, "FFFFFFFF"},
    };
    for (auto [status, text] : cases) EXPECT_EQ(statusText(status), text) << status;
}

TEST_F(PrinterInfoTest, StatusIsTheSnapshotOfTheLastRefresh) {
    spooler_->scriptStatus("Laser", {print::printer_status::Printing, 0});
    CPrinterInfo printer;
    printer.setDeviceName("laser");
    EXPECT_EQ(printer.record().printerName, "Laser");
    EXPECT_EQ(printer.Status(), print::printer_status::Printing);
    EXPECT_EQ(printer.Status(), print::printer_status::Printing);  // reading never asks again
    EXPECT_EQ(printer.StatusText(), "Printing");
    printer.Refresh();
    EXPECT_EQ(printer.Status(), 0);
    EXPECT_EQ(printer.GetPrinterError(), 0);
    EXPECT_EQ(printer.StatusText(), "Ready");
}

TEST_F(PrinterInfoTest, AnUnreadablePrinterIsNotReady) {
    CPrinterInfo unknown;
    unknown.setDeviceName("Nowhere");
    EXPECT_EQ(unknown.GetPrinterError(), print::spooler_error::InvalidPrinterName);
    EXPECT_NE(unknown.StatusText(), "Ready");

    spooler_->failWith(print::spooler_error::ServerUnavailable);
    CPrinterInfo laser;
    laser.setDeviceName("Laser");
    EXPECT_EQ(laser.GetPrinterError(), print::spooler_error::ServerUnavailable);
    EXPECT_EQ(laser.StatusText(), "The RPC server is unavailable.");
}

TEST_F(PrinterInfoTest, DefaultPrinter) {
    EXPECT_EQ(DefaultPrinterName(), "Office");
    CPrinterInfo office;
    office.setDeviceName("OFFICE");
    EXPECT_TRUE(office.IsDefault());

    MakeDefaultPrinter("Nowhere");  // unknown: nothing changes, nothing raised
    EXPECT_EQ(DefaultPrinterName(), "Office");
    MakeDefaultPrinter("laser");
    EXPECT_EQ(DefaultPrinterName(), "Laser");  // as the printer list spells it
    EXPECT_FALSE(office.IsDefault());          // asked anew

    office.setIsDefault(false);  // does nothing
    EXPECT_EQ(DefaultPrinterName(), "Laser");
    office.setIsDefault(true);
    EXPECT_EQ(DefaultPrinterName(), "Office");
}

TEST_F(PrinterInfoTest, NoPrinterNoDefault) {
    print::install(std::make_shared<print::FakeSpooler>());
    EXPECT_EQ(DefaultPrinterName(), "");
}
