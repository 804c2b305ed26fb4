#include "platform/print/cups_mapping.h"

#include <gtest/gtest.h>

namespace {

using namespace print;
namespace map = print::cups_mapping;

// Every condition a reason names shows, whatever its severity; those that are only reported or
// warned of are the printer's warnings, which leave it ready.
TEST(CupsMappingTest, PrinterStateAndReasonsAsStatusBits) {
    struct Case {
        int state;
        const char* reasons;
        bool accepting;
        std::int32_t status;
        std::int32_t warnings;
    };
    const Case cases[] = {
        {3, "none", true, 0, 0},
        {3, "", true, 0, 0},
        {4, "none", true, printer_status::Printing, 0},
        {5, "paused", true, printer_status::Paused, 0},
        {3, "media-empty-error", true, printer_status::PaperOut, 0},
        {3, "media-jam-error,door-open-warning", true, printer_status::PaperJam | printer_status::DoorOpen,
         printer_status::DoorOpen},
        {3, "media-jam", true, printer_status::PaperJam, 0},  // no severity: an error
        {3, "toner-low-report, marker-supply-empty-warning", true, printer_status::TonerLow | printer_status::NoToner,
         printer_status::TonerLow | printer_status::NoToner},
        {3, "toner-low-warning", true, printer_status::TonerLow, printer_status::TonerLow},
        {3, "door-open-report", true, printer_status::DoorOpen, printer_status::DoorOpen},
        // A condition an error also names is no warning; being offline never is one.
        {3, "toner-low-warning,marker-supply-low-error", true, printer_status::TonerLow, 0},
        {3, "offline-report", true, printer_status::Offline, 0},
        {4, "toner-low-warning", true, printer_status::Printing | printer_status::TonerLow, printer_status::TonerLow},
        {3, "timed-out", true, printer_status::ServerUnknown, 0},
        {3, "cups-missing-filter-warning", true, 0, 0},                // unknown warnings say nothing
        {3, "fuser-over-temp-error", true, printer_status::Error, 0},  // unknown errors are errors
        {3, "none", false, printer_status::NotAvailable, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(map::printerStatus(c.state, c.reasons, c.accepting), c.status) << c.state << " " << c.reasons;
        EXPECT_EQ(map::printerWarnings(c.reasons), c.warnings) << c.reasons;
    }
}

TEST(CupsMappingTest, JobStateAsStatusBits) {
    EXPECT_EQ(map::jobStatus(3, "job-queued"), 0);
    EXPECT_EQ(map::jobStatus(3, "job-incoming"), job_status::Spooling);
    EXPECT_EQ(map::jobStatus(4, "job-hold-until-specified"), job_status::Paused);
    EXPECT_EQ(map::jobStatus(5, "job-printing"), job_status::Printing);
    EXPECT_EQ(map::jobStatus(5, "processing-to-stop-point"), job_status::Printing | job_status::Deleting);
    EXPECT_EQ(map::jobStatus(6, "printer-stopped"), job_status::Error);
    EXPECT_EQ(map::jobStatus(9, "job-completed-successfully"), job_status::Printed);
}

TEST(CupsMappingTest, FileDevicesReadAsFilePorts) {
    EXPECT_EQ(map::portName("file:/dev/null"), "FILE:/dev/null");
    EXPECT_EQ(map::portName("FILE:/tmp/out.prn"), "FILE:/tmp/out.prn");
    EXPECT_EQ(map::portName("socket://10.0.0.5:9100"), "socket://10.0.0.5:9100");
    EXPECT_EQ(map::portName(""), "");
}

TEST(CupsMappingTest, MediaNamesAsPaperSizes) {
    struct Case {
        const char* media;
        std::int16_t code;
        const char* form;
        std::int16_t width;
        std::int16_t length;
    };
    const Case cases[] = {
        {"na_letter_8.5x11in", 1, "Letter", 2159, 2794},
        {"Letter", 1, "Letter", 2159, 2794},
        {"iso_a4_210x297mm", 9, "A4", 2100, 2970},
        {"a4", 9, "A4", 2100, 2970},
        {"A4.Borderless", 9, "A4", 2100, 2970},
        {"na_legal_8.5x14in", 5, "Legal", 2159, 3556},
        {"om_my-a4_210x297mm", 9, "A4", 2100, 2970},  // an unknown name of a known size
        {"custom_label_100x50mm", devmode::PaperUser, "custom_label_100x50mm", 1000, 500},
        {"Custom.4x6in", devmode::PaperUser, "Custom.4x6in", 1016, 1524},
        {"Custom.288x432", devmode::PaperUser, "Custom.288x432", 1016, 1524},  // points
        {"Tray1", 0, "", 0, 0},
        {"", 0, "", 0, 0},
    };
    for (const auto& c : cases) {
        auto paper = map::paper(c.media);
        EXPECT_EQ(paper.code, c.code) << c.media;
        EXPECT_EQ(paper.formName, c.form) << c.media;
        EXPECT_EQ(paper.width, c.width) << c.media;
        EXPECT_EQ(paper.length, c.length) << c.media;
    }
}

TEST(CupsMappingTest, PrinterDefaultsAndUserOptionsAsDeviceSettings) {
    // As a printer's destination carries them: user options win over the "-default" attributes.
    const map::Options options{
        {"media", "na_letter_8.5x11in"},
        {"media-default", "iso_a4_210x297mm"},
        {"orientation-requested-default", "landscape"},
        {"copies-default", "2"},
        {"print-color-mode-default", "monochrome"},
        {"sides", "two-sided-long-edge"},
        {"printer-resolution-default", "600x1200dpi"},
        {"multiple-document-handling-default", "separate-documents-collated-copies"},
        {"media-source", "manual"},
    };
    auto settings = map::deviceSettings(options, "A printer whose name is much longer than thirty-one");
    EXPECT_TRUE(settings.present);
    EXPECT_EQ(settings.deviceName, "A printer whose name is much lo");
    EXPECT_EQ(settings.specVersion, devmode::SpecVersion);
    EXPECT_EQ(settings.paperSize, 1);
    EXPECT_EQ(settings.formName, "Letter");
    EXPECT_EQ(settings.orientation, devmode::Landscape);
    EXPECT_EQ(settings.copies, 2);
    EXPECT_EQ(settings.color, devmode::Monochrome);
    EXPECT_EQ(settings.duplex, devmode::DuplexLongEdge);
    EXPECT_EQ(settings.printQuality, 600);
    EXPECT_EQ(settings.yResolution, 1200);
    EXPECT_EQ(settings.collate, devmode::CollateTrue);
    EXPECT_EQ(settings.defaultSource, devmode::SourceManual);
    using namespace devmode::field;
    EXPECT_EQ(settings.fields, PaperSize | FormName | Orientation | Copies | Color | Duplex | PrintQuality |
                                   YResolution | Collate | DefaultSource);
}

TEST(CupsMappingTest, PpdOptionsAndEnumNumbersAsDeviceSettings) {
    const map::Options options{
        {"PageSize", "Custom.100x50mm"}, {"orientation-requested", "4"}, {"ColorModel", "RGB"},
        {"Duplex", "DuplexTumble"},      {"print-quality", "3"},         {"landscape", "false"},
    };
    auto settings = map::deviceSettings(options, "Etiquetas");
    EXPECT_EQ(settings.paperSize, devmode::PaperUser);
    EXPECT_EQ(settings.paperWidth, 1000);
    EXPECT_EQ(settings.paperLength, 500);
    EXPECT_NE(settings.fields & devmode::field::PaperWidth, 0);
    EXPECT_EQ(settings.orientation, devmode::Landscape);
    EXPECT_EQ(settings.color, devmode::Color);
    EXPECT_EQ(settings.duplex, devmode::DuplexShortEdge);
    EXPECT_EQ(settings.printQuality, devmode::QualityDraft);
    EXPECT_EQ(settings.fields & devmode::field::Copies, 0);  // not given, not set

    auto bare = map::deviceSettings({}, "Laser");
    EXPECT_TRUE(bare.present);
    EXPECT_EQ(bare.fields, 0);
    EXPECT_EQ(bare.orientation, 0);
}

}  // namespace
