// The CUPS spooler against the tests' own daemon, and without any daemon.
#include "platform/print/cups_spooler.h"

#include <cups/cups.h>
#include <gtest/gtest.h>

#include "tests/support/cups_daemon.h"

namespace {

using namespace print;

std::filesystem::path settingsFolder(const char* test) {
    return std::filesystem::path(ADDIN_BINARY_DIR) / "test-scratch" / "cups_spooler" / test;
}

TEST(CupsSpoolerTest, ReadsPrintersDefaultAndJobsFromTheDaemon) {
    if (auto why = cups_test::use(settingsFolder("read")); !why.empty()) GTEST_SKIP() << why;
    CupsSpooler spooler;
    const auto printers = spooler.printers();
    ASSERT_GE(printers.size(), 6u);
    EXPECT_EQ(spooler.defaultPrinter(), "Oficina");
    bool defaultListed = false;
    for (const auto& record : printers) {
        SCOPED_TRACE(record.printerName);
        EXPECT_TRUE(record.devMode.present);
        auto again = spooler.findPrinter(record.printerName);
        ASSERT_TRUE(again.has_value());
        EXPECT_EQ(again->printerName, record.printerName);
        const auto jobs = spooler.jobs(record.printerName);
        for (std::size_t i = 0; i < jobs.size(); ++i) EXPECT_EQ(jobs[i].position, static_cast<std::int32_t>(i + 1));
        if (record.printerName == "Oficina") {
            defaultListed = true;
            EXPECT_NE(record.attributes & printer_attribute::Default, 0);
            EXPECT_EQ(record.status, 0);  // idle: ready
        }
        if (record.printerName == "Reservada") {
            EXPECT_NE(record.status & printer_status::Paused, 0);
        }
        if (record.printerName == "Avisos") {  // ready, warning that its toner is low
            EXPECT_EQ(record.status, printer_status::TonerLow);
            EXPECT_EQ(record.warnings, printer_status::TonerLow);
        }
    }
    EXPECT_TRUE(defaultListed);
    EXPECT_EQ(spooler.findPrinter("no printer has this name"), std::nullopt);
    EXPECT_THROW(spooler.jobs("no printer has this name"), SpoolerError);
    EXPECT_FALSE(spooler.setDefaultPrinter("no printer has this name"));
    EXPECT_EQ(spooler.defaultPrinter(), "Oficina");
}

TEST(CupsSpoolerTest, TheUsersDefaultIsSwitchedAndPutBack) {
    if (auto why = cups_test::use(settingsFolder("default")); !why.empty()) GTEST_SKIP() << why;
    CupsSpooler spooler;
    EXPECT_TRUE(spooler.setDefaultPrinter("reservada"));
    EXPECT_EQ(spooler.defaultPrinter(), "Reservada");
    EXPECT_TRUE(spooler.setDefaultPrinter("Oficina"));
    EXPECT_EQ(spooler.defaultPrinter(), "Oficina");
}

TEST(CupsSpoolerTest, NoDaemonIsToldInSpanish) {
    const auto socket = settingsFolder("none") / "no-daemon.sock";
    cupsSetServer(socket.c_str());
    CupsSpooler spooler;
    try {
        spooler.printers();
        ADD_FAILURE() << "no error raised";
    } catch (const SpoolerError& e) {
        EXPECT_EQ(e.code(), spooler_error::ServerUnavailable);
        EXPECT_STREQ(e.what(), UnreachableMessage);
        EXPECT_EQ(automation::clerkWords(e), UnreachableMessage);
    }
    EXPECT_THROW(spooler.defaultPrinter(), SpoolerError);
    cupsSetServer(nullptr);
}

}  // namespace
