// Printed documents as spooler jobs, against a CUPS daemon of the test's own: it listens on a
// socket in the scratch folder only, and its one printer is stopped, so a job is queued and
// nothing is ever printed. Skipped where no daemon program is installed or it does not start.
#include <cups/cups.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

#include "platform/print/cups_spooler.h"
#include "platform/print/fake_spooler.h"
#include "printing/labels/spooler_document_sink.h"
#include "tests/printing/labels/labels_test_support.h"

extern char** environ;

namespace fsys = std::filesystem;

namespace {

constexpr const char* Daemon = "/usr/sbin/cupsd";

class SpoolerDocumentSinkTest : public testing::Test {
protected:
    void SetUp() override {
        if (!fsys::exists(Daemon)) GTEST_SKIP() << "no CUPS daemon program";
        root_ = labels_test::scratchFolder() / "cups";
        fsys::remove_all(root_);
        for (const char* sub : {"spool", "cache", "state", "log", "tmp"}) fsys::create_directories(root_ / sub);
        socket_ = (root_ / "cups.sock").string();
        const std::string r = root_.string();
        labels_test::writeBytes(root_ / "cupsd.conf", "Listen " + socket_ + "\nLogLevel warn\n"
                                                      "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n");
        labels_test::writeBytes(root_ / "cups-files.conf",
                                "ServerRoot " + r + "\nRequestRoot " + r + "/spool\nCacheDir " + r + "/cache\n"
                                "StateDir " + r + "/state\nTempDir " + r + "/tmp\nErrorLog " + r + "/log/error_log\n"
                                "AccessLog " + r + "/log/access_log\nPageLog " + r + "/log/page_log\n");
        // Stopped: jobs wait in the queue and never reach the device.
        labels_test::writeBytes(root_ / "printers.conf", "<DefaultPrinter Labels>\nDeviceURI file:///dev/null\n"
                                                         "State Stopped\nAccepting Yes\nShared No\n</DefaultPrinter>\n");

        const std::string conf = (root_ / "cupsd.conf").string(), files = (root_ / "cups-files.conf").string();
        char* argv[] = {const_cast<char*>(Daemon), const_cast<char*>("-f"), const_cast<char*>("-c"),
                        const_cast<char*>(conf.c_str()), const_cast<char*>("-s"), const_cast<char*>(files.c_str()),
                        nullptr};
        if (::posix_spawn(&daemon_, Daemon, nullptr, nullptr, argv, environ) != 0) {
            daemon_ = 0;
            GTEST_SKIP() << "the CUPS daemon could not be started";
        }
        cupsSetServer(socket_.c_str());
        for (int attempt = 0; attempt < 50 && !print::CupsSpooler::serverAnswers(); ++attempt)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (!print::CupsSpooler::serverAnswers()) GTEST_SKIP() << "the CUPS daemon did not answer";
        print::install(std::make_shared<print::CupsSpooler>());
    }

    void TearDown() override {
        print::install(nullptr);
        cupsSetServer(nullptr);
        if (daemon_ > 0) {
            ::kill(daemon_, SIGTERM);
            ::waitpid(daemon_, nullptr, 0);
        }
    }

    fsys::path root_;
    std::string socket_;
    pid_t daemon_ = 0;
};

}  // namespace

TEST_F(SpoolerDocumentSinkTest, OneTextJobOnTheDefaultPrinter) {
    const labels::PrintedDocument document{"Tivoran", {"A-001\nTornillo\n", "B-002\n"}};
    labels::SpoolerDocumentSink().submit(document);

    const auto jobs = print::current()->jobs("Labels");
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].document, "Tivoran");
    EXPECT_EQ(jobs[0].datatype, "text/plain");
    std::string spooled;
    for (const auto& file : fsys::directory_iterator(root_ / "spool"))
        if (file.path().filename().string().starts_with("d")) spooled = labels_test::readBytes(file.path());
    EXPECT_EQ(spooled, "A-001\nTornillo\n\fB-002\n");
}

TEST_F(SpoolerDocumentSinkTest, AnUnknownPrinterIsRaisedAndNothingQueued) {
    EXPECT_THROW(print::current()->printText("Zebra", "Tivoran", "x\n"), std::exception);
    EXPECT_TRUE(print::current()->jobs("Labels").empty());
}
