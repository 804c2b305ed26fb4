// The device-settings view: the name fields cut at their first NUL, and the empty view of a
// record without device settings.
#include <gtest/gtest.h>

#include <string>

#include "platform/print/fake_spooler.h"
#include "printing/printers/printer_info.h"

using namespace printers;

TEST(TrimAtNull, CutsAtTheFirstNulElseTrimsBlanks) {
    using namespace std::string_literals;
    const std::pair<std::string, std::string> cases[] = {
        {"Laser\0\0\0\0"s, "Laser"},
        {"Laser \0junk"s, "Laser "},  // up to the NUL, blanks kept
        {"\0Laser"s, ""},
        {"  Laser  "s, "Laser"},
        {"", ""},
        {"   ", ""},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(TrimAtNull(text), expected) << text;
}

namespace {

class DevModeTest : public testing::Test {
protected:
    void SetUp() override { print::install(spooler_); }
    void TearDown() override { print::install(nullptr); }

    std::shared_ptr<print::FakeSpooler> spooler_ = std::make_shared<print::FakeSpooler>();
};

}  // namespace

TEST_F(DevModeTest, APrinterWithoutDeviceSettingsAnswersZeroAndEmpty) {
    print::PrinterRecord bare;
    bare.printerName = "Bare";
    spooler_->addPrinter(bare);
    CPrinterInfo printer;
    printer.setDeviceName("Bare");
    const CDevMode& dm = *printer.DevMode();
    EXPECT_EQ(dm.DeviceName(), "");
    EXPECT_EQ(dm.FormName(), "");
    EXPECT_EQ(dm.Copies(), 0);
    EXPECT_EQ(dm.Fields(), 0);
    EXPECT_EQ(dm.PelsWidth(), 0);
}

TEST_F(DevModeTest, EveryFieldComesFromItsOwnPlaceInTheRecord) {
    print::PrinterRecord record;
    record.printerName = "Labels";
    auto& s = record.devMode;
    s.present = true;
    s.deviceName = std::string("Labels\0\0\0", 9);
    s.formName = "4x6 ";
    s.specVersion = 1;
    s.driverVersion = 2;
    s.fields = 3;
    s.orientation = 4;
    s.paperSize = 5;
    s.paperLength = 6;
    s.paperWidth = 7;
    s.scale = 8;
    s.copies = 9;
    s.defaultSource = 10;
    s.printQuality = 11;
    s.color = 12;
    s.duplex = 13;
    s.yResolution = 14;
    s.ttOption = 15;
    s.collate = 16;
    s.logPixels = 17;
    s.bitsPerPel = 18;
    s.pelsWidth = 19;
    s.pelsHeight = 20;
    s.nup = 21;
    s.displayFrequency = 22;
    spooler_->addPrinter(record);

    CPrinterInfo printer;
    printer.setDeviceName("Labels");
    const CDevMode& dm = *printer.DevMode();
    EXPECT_EQ(dm.DeviceName(), "Labels");
    EXPECT_EQ(dm.FormName(), "4x6");
    const std::pair<long, long> fields[] = {
        {dm.SpecVersion(), 1},   {dm.DriverVersion(), 2}, {dm.Fields(), 3},        {dm.Orientation(), 4},
        {dm.PaperSize(), 5},     {dm.PaperLength(), 6},   {dm.PaperWidth(), 7},    {dm.ScaleFactor(), 8},
        {dm.Copies(), 9},        {dm.DefaultSource(), 10}, {dm.PrintQuality(), 11}, {dm.Color(), 12},
        {dm.Duplex(), 13},       {dm.YResolution(), 14},  {dm.TTOption(), 15},     {dm.Collate(), 16},
        {dm.LogPixels(), 17},    {dm.BitsPerPel(), 18},   {dm.PelsWidth(), 19},    {dm.PelsHeight(), 20},
        {dm.NUP(), 21},          {dm.DisplayFrequency(), 22},
    };
    for (std::size_t i = 0; i < std::size(fields); ++i) EXPECT_EQ(fields[i].first, fields[i].second) << "field " << i;
}

TEST_F(DevModeTest, AViewKeptFromAnEarlierRefreshDoesNotChange) {
    print::PrinterRecord record;
    record.printerName = "Laser";
    record.devMode.present = true;
    record.devMode.copies = 1;
    spooler_->addPrinter(record);
    CPrinterInfo printer;
    printer.setDeviceName("Laser");
    auto before = printer.DevMode();

    record.devMode.copies = 3;
    spooler_->addPrinter(record);
    printer.Refresh();
    EXPECT_EQ(before->Copies(), 1);
    EXPECT_EQ(printer.DevMode()->Copies(), 3);
}
