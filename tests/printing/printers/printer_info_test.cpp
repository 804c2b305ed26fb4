// The printer toolkit over the in-memory spooler: snapshots, status texts, the default printer,
// printer control and the names shown.
#include <gtest/gtest.h>

#include "platform/print/fake_spooler.h"
#include "core/diagnostics.h"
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

TEST_F(PrinterInfoTest, EveryRecordFieldComesFromItsOwnPlace) {
    print::PrinterRecord record;
    record.printerName = "Labels";
    record.serverName = "server";
    record.shareName = "share";
    record.portName = "usb://zebra";
    record.driverName = "driver";
    record.comment = "comment";
    record.location = "location";
    record.separatorFile = "separator";
    record.printProcessor = "processor";
    record.datatype = "RAW";
    record.parameters = "parameters";
    record.priority = 2;
    record.defaultPriority = 3;
    record.startTime = 4;
    record.untilTime = 5;
    record.averagePpm = 6;
    spooler_->addPrinter(record);

    CPrinterInfo p;
    p.setDeviceName("Labels");
    const std::pair<std::string, std::string> texts[] = {
        {p.PrinterName(), "Labels"},   {p.ServerName(), "server"},     {p.ShareName(), "share"},
        {p.PortName(), "usb://zebra"}, {p.DriverName(), "driver"},     {p.Comment(), "comment"},
        {p.Location(), "location"},    {p.SeparatorPageFile(), "separator"}, {p.PrintProcessor(), "processor"},
        {p.Datatype(), "RAW"},         {p.Parameters(), "parameters"},
    };
    for (const auto& [got, expected] : texts) EXPECT_EQ(got, expected);
    EXPECT_EQ((std::vector<int>{p.Priority(), p.DefaultPriority(), p.StartTime(), p.UntilTime(), p.AveragePPM()}),
              (std::vector<int>{2, 3, 4, 5, 6}));
}

TEST_F(PrinterInfoTest, FlagsFromStatusAttributesAndPort) {
    namespace pa = print::printer_attribute;
    struct Case {
        std::int32_t attributes;
        std::int32_t status;
        const char* port;
        bool paused, shared, local, network, toFile;
    };
    const Case cases[] = {
        {pa::Local, 0, "usb://zebra", false, false, true, false, false},
        {pa::Network | pa::Shared, print::printer_status::Paused, "ipp://srv/q", true, true, false, true, false},
        {pa::Local, print::printer_status::Paused | print::printer_status::Error, "FILE:", true, false, true, false, true},
        {0, 0, "nul:FILE:x", false, false, false, false, true},
        {0, 0, "file:", false, false, false, false, false},
    };
    for (const Case& c : cases) {
        print::PrinterRecord record;
        record.printerName = "Flags";
        record.attributes = c.attributes;
        record.status = c.status;
        record.portName = c.port;
        spooler_->addPrinter(record);
        CPrinterInfo p;
        p.setDeviceName("Flags");
        EXPECT_EQ(p.IsPaused(), c.paused) << c.port;
        EXPECT_EQ(p.IsShared(), c.shared) << c.port;
        EXPECT_EQ(p.IsLocal(), c.local) << c.port;
        EXPECT_EQ(p.IsNetwork(), c.network) << c.port;
        EXPECT_EQ(p.IsToFile(), c.toFile) << c.port;
    }
}

TEST_F(PrinterInfoTest, DisplayNameOfANetworkPrinterNamesItsServer) {
    struct Case {
        std::int32_t attributes;
        const char* server;
        const char* printer;
        const char* shown;
    };
    const Case cases[] = {
        {print::printer_attribute::Network, "\\\\srv", "\\\\srv\\Laser", "Laser on srv"},
        {print::printer_attribute::Local, "\\\\srv", "\\\\srv\\Laser", "\\\\srv\\Laser"},  // not a network printer
        {print::printer_attribute::Network, "", "\\\\srv\\Laser", "\\\\srv\\Laser"},      // no server
        {print::printer_attribute::Network, "\\\\srv", "Laser", "Laser"},                 // no server part
    };
    for (const Case& c : cases) {
        auto fake = std::make_shared<print::FakeSpooler>();
        print::PrinterRecord record;
        record.printerName = c.printer;
        record.serverName = c.server;
        record.attributes = c.attributes;
        fake->addPrinter(record);
        print::install(fake);
        CPrinterInfo p;
        p.setDeviceName(c.printer);
        EXPECT_EQ(p.DisplayName(), c.shown) << c.printer;
    }
    CPrinterInfo unknown;
    unknown.setDeviceName("Nowhere");
    EXPECT_EQ(unknown.DisplayName(), "Nowhere");
}

TEST_F(PrinterInfoTest, StatusTextOfAnErrorWithoutMessage) {
    spooler_->failWith(12345);
    CPrinterInfo laser;
    laser.setDeviceName("Laser");
    EXPECT_EQ(laser.StatusText(), "Error (12345) not defined.");
    spooler_->failWith(0);
    laser.Refresh();
    EXPECT_EQ(laser.GetPrinterError(), 0);
    EXPECT_EQ(laser.StatusText(), "Ready");
}

TEST_F(PrinterInfoTest, ControlCommandsTakeAFreshSnapshot) {
    print::JobRecord job;
    job.id = 7;
    spooler_->addJob("Laser", job);
    CPrinterInfo laser;
    laser.setDeviceName("Laser");
    EXPECT_EQ(laser.Jobs().Count(), 1);

    EXPECT_TRUE(laser.ControlPause());
    EXPECT_TRUE(laser.IsPaused());
    EXPECT_EQ(laser.StatusText(), "Paused");
    EXPECT_TRUE(laser.ControlResume());
    EXPECT_FALSE(laser.IsPaused());
    EXPECT_TRUE(laser.ControlPurge());
    EXPECT_EQ(laser.Jobs().NewEnum().size(), 0u);  // the job list came along with the snapshot

    CPrinterInfo unknown;
    unknown.setDeviceName("Nowhere");
    EXPECT_FALSE(unknown.ControlPause());
}

TEST_F(PrinterInfoTest, WithoutTheRightToAdministerNothingIsControlledOrRead) {
    CPrinterInfo laser;
    laser.setDeviceName("Laser");
    EXPECT_TRUE(laser.CanAdminister());
    spooler_->setCanAdminister(false);
    EXPECT_FALSE(laser.CanAdminister());  // asked anew
    const int reads = spooler_->recordReads("Laser");
    EXPECT_FALSE(laser.ControlPause());
    EXPECT_FALSE(laser.IsPaused());
    EXPECT_EQ(spooler_->recordReads("Laser"), reads);  // no refresh after a refused opening

    spooler_->failWith(print::spooler_error::ServerUnavailable);
    EXPECT_FALSE(laser.CanAdminister());
    EXPECT_FALSE(laser.ControlResume());
}

TEST_F(PrinterInfoTest, TheJobListFollowsThePrinter) {
    print::JobRecord job;
    job.id = 26;
    job.document = "labels";
    spooler_->addJob("Laser", job);
    CPrinterInfo printer;
    printer.setDeviceName("Laser");
    EXPECT_EQ(printer.Jobs().DeviceName(), "Laser");
    EXPECT_EQ(printer.Jobs().Item(automation::Variant("1A"))->Document(), "labels");

    printer.setDeviceName("Office");  // a new name re-reads the list for it
    EXPECT_EQ(printer.Jobs().DeviceName(), "Office");
    EXPECT_TRUE(printer.Jobs().NewEnum().empty());
}

TEST_F(PrinterInfoTest, PropertiesDialogIsRecordedForAKnownPrinterOnly) {
    std::vector<std::string> lines;
    core::setDiagnosticSink([&](const std::string& line) { lines.push_back(line); });
    CPrinterInfo laser;
    laser.setDeviceName("Laser");
    laser.ShowPropertiesDialog(0);
    CPrinterInfo unknown;
    unknown.setDeviceName("Nowhere");
    unknown.ShowPropertiesDialog(0);
    core::setDiagnosticSink({});
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("Laser"), std::string::npos) << lines[0];
}

TEST_F(PrinterInfoTest, TheEmptyNameKeepsTheDefault) {
    MakeDefaultPrinter("");
    EXPECT_EQ(DefaultPrinterName(), "Office");
    EXPECT_TRUE(spooler_->defaultHistory().empty());
}

TEST_F(PrinterInfoTest, AnUnreachableSpoolerIsRaisedByTheDefaultPrinterOperations) {
    spooler_->failWith(print::spooler_error::ServerUnavailable);
    EXPECT_THROW(DefaultPrinterName(), print::SpoolerError);
    EXPECT_THROW(MakeDefaultPrinter("Laser"), print::SpoolerError);
}
