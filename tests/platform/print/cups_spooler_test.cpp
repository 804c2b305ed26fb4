#include "platform/print/cups_spooler.h"

#include <gtest/gtest.h>

namespace {

using namespace print;

// Reads whatever the machine's CUPS daemon has; changes nothing.
TEST(CupsSpoolerSmokeTest, ReadsPrintersDefaultAndJobsFromTheDaemon) {
    if (!CupsSpooler::serverAnswers()) GTEST_SKIP() << "no CUPS daemon answers";
    CupsSpooler spooler;
    const auto printers = spooler.printers();
    const std::string defaultName = spooler.defaultPrinter();
    bool defaultListed = defaultName.empty();
    for (const auto& record : printers) {
        SCOPED_TRACE(record.printerName);
        EXPECT_FALSE(record.printerName.empty());
        EXPECT_TRUE(record.devMode.present);
        auto again = spooler.findPrinter(record.printerName);
        ASSERT_TRUE(again.has_value());
        EXPECT_EQ(again->printerName, record.printerName);
        const auto jobs = spooler.jobs(record.printerName);
        for (std::size_t i = 0; i < jobs.size(); ++i) EXPECT_EQ(jobs[i].position, static_cast<std::int32_t>(i + 1));
        if (samePrinterName(record.printerName, defaultName)) {
            defaultListed = true;
            EXPECT_NE(record.attributes & printer_attribute::Default, 0);
        }
    }
    EXPECT_TRUE(defaultListed) << defaultName;
    EXPECT_EQ(spooler.findPrinter("no printer has this name"), std::nullopt);
    EXPECT_THROW(spooler.jobs("no printer has this name"), SpoolerError);
    EXPECT_FALSE(spooler.setDefaultPrinter("no printer has this name"));
}

}  // namespace
