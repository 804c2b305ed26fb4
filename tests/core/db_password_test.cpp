#include "core/db_password.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "core/thread_state.h"
#include "platform/automation/error.h"
#include "platform/config/config.h"
#include "platform/fs/component_folder.h"

using namespace core;
namespace stdfs = std::filesystem;

namespace {

// The component's folder is a fresh temporary one; the scheme is a shift of 3 with "#" (35)
// standing for the blank. Those are this test's values, not the deployed ones.
class DbPassword : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = stdfs::temp_directory_path() / ("core_dbpwd_" + std::to_string(::getpid()));
        stdfs::create_directories(folder_);
        setenv(fs::dataFolderVariable("Orrick").c_str(), folder_.c_str(), 1);
        setenv("ADDIN_CONFIG_DIR", folder_.c_str(), 1);
        config::reload();
        config::set("Orrick", "DBPasswordShift", "3");
        config::set("Orrick", "DBPasswordBlankCode", "35");
        threadState().dbPasswordCache.clear();
    }
    void TearDown() override {
        threadState().dbPasswordCache.clear();
        config::clearSet();
        unsetenv(fs::dataFolderVariable("Orrick").c_str());
        unsetenv("ADDIN_CONFIG_DIR");
        stdfs::remove_all(folder_);
    }
    void writePasswordFile(const std::string& content) { std::ofstream(folder_ / "DBPwd.ini", std::ios::binary) << content; }
    void removePasswordFile() { stdfs::remove(folder_ / "DBPwd.ini"); }

    stdfs::path folder_;
};

}  // namespace

TEST_F(DbPassword, Unscrambles) {
    EXPECT_EQ(decodeDBPassword(">_ `"), "Ab c");   // the blank's shifted code is the blank code
    EXPECT_EQ(decodeDBPassword(""), "");
    EXPECT_EQ(decodeDBPassword("\xc3\xa6"), "\xc3\xa9");  // æ (0xE6) + 3 is é (0xE9)
    EXPECT_THROW(decodeDBPassword("\xc3\xbf"), automation::AutomationError);  // 0xFF + 3 leaves the code page
}

TEST_F(DbPassword, SchemeMustBeConfigured) {
    config::clearSet();
    try {
        decodeDBPassword("abc");
        FAIL() << "no error";
    } catch (const automation::AutomationError& e) {
        EXPECT_NE(e.description().find("DBPasswordShift"), std::string::npos) << e.description();
    }
}

TEST_F(DbPassword, NoFileIsRememberedForTheThread) {
    EXPECT_EQ(getDBPasswordString("DAO"), "");
    EXPECT_EQ(threadState().dbPasswordCache, NoPasswordMarker);
    writePasswordFile(">_ `\r\n");
    EXPECT_EQ(getDBPasswordString("DAO"), "");
}

TEST_F(DbPassword, ClauseByKindAndReadOnce) {
    writePasswordFile(">_ `\r\nsecond line");
    EXPECT_EQ(getDBPasswordString("DAO"), ";PWD=Ab c");
    removePasswordFile();
    EXPECT_EQ(getDBPasswordString(""), ";Jet OLEDB:Database Password=Ab c");
    EXPECT_EQ(getDBPasswordString("dao"), ";Jet OLEDB:Database Password=Ab c");
    EXPECT_EQ(getDBPasswordString("DAO"), ";PWD=Ab c");
}

TEST_F(DbPassword, EmptyFirstLineIsReadAgain) {
    writePasswordFile("\nfoo");
    EXPECT_EQ(getDBPasswordString("DAO"), ";PWD=");
    EXPECT_EQ(threadState().dbPasswordCache, "");
    writePasswordFile("`");
    EXPECT_EQ(getDBPasswordString("DAO"), ";PWD=c");
}

TEST_F(DbPassword, EachThreadReadsForItself) {
    writePasswordFile("`");
    EXPECT_EQ(getDBPasswordString("DAO"), ";PWD=c");
    removePasswordFile();
    std::string other;
    std::thread([&] { other = getDBPasswordString("DAO"); }).join();
    EXPECT_EQ(other, "");
}
