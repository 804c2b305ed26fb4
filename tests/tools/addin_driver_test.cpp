// Runs the host driver as a host would be scripted: a fresh registry, a fixture database and
// one call per run, reading what it prints.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "tests/support/workspace.h"

namespace {

namespace stdfs = std::filesystem;

class DriverTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        workspace_.emplace("addin-driver");
        ASSERT_EQ(workspace_->registration().status, 0) << workspace_->registration().out;
        ASSERT_EQ(run("new-db --layout ZVK9 " + (folder() / "host.db").string()).status, 0);
    }
    static void TearDownTestSuite() { workspace_.reset(); }

    static driver_support::Result run(const std::string& arguments) { return driver_support::run(arguments); }
    static std::string db() { return (folder() / "host.db").string(); }
    static const stdfs::path& folder() { return workspace_->folder(); }

    static std::optional<driver_support::Workspace> workspace_;
};

std::optional<driver_support::Workspace> DriverTest::workspace_;

}  // namespace

TEST_F(DriverTest, CreatesTheEntryClassThroughTheRegistryAndCallsIt) {
    auto r = run("--db " + db() + " Orrick.clsMain Hello");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out, "RefreshGrid=False\n");
}

TEST_F(DriverTest, PrintsMessageBoxesAndResults) {
    auto r = run("--db " + db() + " --set 'AllIDs=12, 15' Orrick.clsMain Execute");
    EXPECT_EQ(r.out, "MSGBOX Orrick | none | 12, 15\nRefreshGrid=False\n");

    r = run("Orrick.clsMain ValidRFC ABC010101AB1");
    EXPECT_EQ(r.out, "True\nRefreshGrid=False\n");
}

TEST_F(DriverTest, ReportsErrorsAndBadUsage) {
    auto r = run("Nobody.clsMain Hello");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("ERROR 429"), std::string::npos) << r.out;

    r = run("Orrick.clsMain NoSuchMember");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("ERROR 438"), std::string::npos) << r.out;

    r = run("--db " + (folder() / "missing.db").string() + " Orrick.clsMain Hello");
    EXPECT_EQ(r.status, 1);

    for (const char* bad : {"--bogus", "--fill frmX Orrick.clsMain Hello", "--fill .txt=1 Orrick.clsMain Hello",
                            "--press frmX Orrick.clsMain Hello", "--press frmX. Orrick.clsMain Hello",
                            "--screenshots /tmp Orrick.clsMain Hello"}) {
        r = run(bad);
        EXPECT_EQ(r.status, 2) << bad;
        EXPECT_NE(r.out.find("usage:"), std::string::npos) << bad;
    }
}
