#include "platform/shell/shell.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/automation/diagnostic_log.h"
#include "platform/automation/error.h"
#include "platform/fs/file_io.h"
#include "platform/shell/recording_shell.h"
#include "platform/shell/system_shell.h"
#include "tests/platform/fs/scoped_env.h"

namespace {

namespace stdfs = std::filesystem;
using Call = shell::RecordingShell::Call;
using Kind = shell::RecordingShell::Kind;

TEST(RecordingShellTest, RecordsOpensAndStartsInOrderAndActsAsTheInstalledShell) {
    auto recorder = std::make_shared<shell::RecordingShell>();
    shell::install(recorder);
    EXPECT_TRUE(shell::current()->open("/tmp/report.htm"));
    shell::current()->start("/opt/addin/printer", {"/tmp/a b.htm"});
    shell::install(nullptr);

    EXPECT_EQ(recorder->calls(), (std::vector<Call>{{Kind::Open, "/tmp/report.htm", {}},
                                                    {Kind::Start, "/opt/addin/printer", {"/tmp/a b.htm"}}}));
    EXPECT_EQ(recorder->opened(), std::vector<std::string>{"/tmp/report.htm"});
    EXPECT_EQ(recorder->started().size(), 1u);
    EXPECT_NE(dynamic_cast<shell::SystemShell*>(shell::current().get()), nullptr);
}

TEST(RecordingShellTest, ScriptedMissingProgramRaisesLikeTheSystemShellButIsStillRecorded) {
    shell::RecordingShell recorder;
    recorder.makeMissing("printer");
    recorder.setOpenResult(false);
    try {
        recorder.start("printer", {"x"});
        FAIL() << "a missing program must raise";
    } catch (const automation::AutomationError& e) {
        EXPECT_EQ(e.number(), 53);
    }
    EXPECT_FALSE(recorder.open("x.pdf"));
    EXPECT_EQ(recorder.calls().size(), 2u);
}

class SystemShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = stdfs::temp_directory_path() / ("shell_test_" + std::to_string(::getpid()));
        stdfs::create_directories(folder);
        output = folder / "argv.out";
    }
    void TearDown() override { stdfs::remove_all(folder); }

    // What the probe wrote, once it has written it.
    std::string waitForProbe() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!stdfs::exists(output) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return stdfs::exists(output) ? fs::readFile(output) : std::string("(probe never ran)");
    }

    stdfs::path folder;
    stdfs::path output;
    ScopedEnv probeOut{"ARGV_PROBE_OUT", std::nullopt};
};

TEST_F(SystemShellTest, ArgumentsArriveAsGivenInTheirOwnHiddenSession) {
    ScopedEnv out("ARGV_PROBE_OUT", output.string());
    const std::string tricky = "C:\\My Docs\\\"quoted\" 'single' $HOME `x` *; |&";
    shell::SystemShell system;
    int pid = system.start(ARGV_PROBE_PATH, {tricky, "", "second"});
    EXPECT_GT(pid, 0);
    EXPECT_EQ(waitForProbe(), "own-session\ninput-null\n" + tricky + '\0' + std::string(1, '\0') + "second" + '\0');
}

// Variables given for the program replace the caller's own of the same name, for that program
// alone; the rest of the caller's environment reaches it as it is.
TEST_F(SystemShellTest, GivenVariablesReachTheProgramAloneOverTheCallersOwn) {
    ScopedEnv out("ARGV_PROBE_OUT", output.string());
    ScopedEnv show("ARGV_PROBE_SHOW", "LPDEST,PRINTER,ARGV_PROBE_KEPT");
    ScopedEnv callers("LPDEST", "Oficina");
    ScopedEnv kept("ARGV_PROBE_KEPT", "tal cual");
    ScopedEnv printer("PRINTER", std::nullopt);
    shell::SystemShell system;
    system.start(ARGV_PROBE_PATH, {"informe.html"}, {{"LPDEST", "Listados"}, {"PRINTER", "Listados"}});
    EXPECT_EQ(waitForProbe(), std::string("own-session\ninput-null\ninforme.html") + '\0' +
                                  "LPDEST=Listados\nPRINTER=Listados\nARGV_PROBE_KEPT=tal cual\n");
    EXPECT_STREQ(std::getenv("LPDEST"), "Oficina");
    EXPECT_EQ(std::getenv("PRINTER"), nullptr);
}

// A print program's own talk ("request id is ...") is the diagnostic log's, not the host's
// standard output.
TEST_F(SystemShellTest, TheProgramsOutputGoesToTheDiagnosticLog) {
    std::mutex mutex;
    std::vector<std::string> logged;
    automation::setDiagnosticSink([&](const std::string& line) {
        std::lock_guard lock(mutex);
        logged.push_back(line);
    });
    shell::SystemShell system;
    testing::internal::CaptureStdout();
    system.start("/bin/echo", {"request id is Oficina-12 (1 file(s))"});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (bool done = false; !done && std::chrono::steady_clock::now() < deadline;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::lock_guard lock(mutex);
        done = !logged.empty();
    }
    const std::string printed = testing::internal::GetCapturedStdout();
    automation::setDiagnosticSink({});
    std::lock_guard lock(mutex);
    EXPECT_EQ(logged, std::vector<std::string>{"echo: request id is Oficina-12 (1 file(s))"});
    EXPECT_EQ(printed.find("request id"), std::string::npos) << printed;
}

TEST_F(SystemShellTest, OpenHandsTheTargetToTheConfiguredOpener) {
    ScopedEnv out("ARGV_PROBE_OUT", output.string());
    ScopedEnv opener("ADDIN_OPENER", ARGV_PROBE_PATH);
    EXPECT_EQ(shell::SystemShell::opener(), ARGV_PROBE_PATH);
    EXPECT_TRUE(shell::SystemShell().open("/tmp/CFD/A B.pdf"));
    EXPECT_EQ(waitForProbe(), std::string("own-session\ninput-null\n/tmp/CFD/A B.pdf") + '\0');
}

TEST_F(SystemShellTest, MissingProgramRaisesFileNotFoundAndOpenAnswersFalse) {
    shell::SystemShell system;
    for (const char* program : {"/nonexistent/printer", "no-such-program-on-path"}) {
        try {
            system.start(program, {});
            ADD_FAILURE() << program << " started";
        } catch (const automation::AutomationError& e) {
            EXPECT_EQ(e.number(), 53) << program;
        }
    }
    ScopedEnv opener("ADDIN_OPENER", "/nonexistent/opener");
    EXPECT_FALSE(system.open("x.pdf"));
}

TEST(SystemShellOpenerTest, DefaultsToXdgOpen) {
    ScopedEnv opener("ADDIN_OPENER", std::nullopt);
    EXPECT_EQ(shell::SystemShell::opener(), "xdg-open");
}

}  // namespace
