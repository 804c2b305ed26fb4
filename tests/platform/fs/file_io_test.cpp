#include "platform/fs/file_io.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/automation/error.h"

namespace {

namespace stdfs = std::filesystem;

class FileIoTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = stdfs::temp_directory_path() / ("fs_io_test_" + std::to_string(::getpid()));
        stdfs::create_directories(folder);
    }
    void TearDown() override { stdfs::remove_all(folder); }

    int errorNumber(const std::function<void()>& action) {
        try {
            action();
        } catch (const automation::AutomationError& e) {
            return e.number();
        }
        return 0;
    }

    stdfs::path folder;
};

TEST_F(FileIoTest, Cp1252RoundTripKeepsAccentsAndWritesSingleBytes) {
    const std::string text = "Facturación — año 2024 · 100 €\r\n";
    fs::writeCp1252(folder / "t.htm", text);
    // é/ñ/— /·/€ are one byte each in the code page: 0xF3, 0xF1, 0x97, 0xB7, 0x80.
    const std::string raw = fs::readFile(folder / "t.htm");
    EXPECT_EQ(raw, "Facturaci\xF3n \x97 a\xF1o 2024 \xB7 100 \x80\r\n");
    EXPECT_EQ(fs::readCp1252(folder / "t.htm"), text);
}

TEST_F(FileIoTest, BytesRoundTripIncludingZeros) {
    const automation::Bytes bytes{0x30, 0x82, 0x00, 0xFF, 0x00};
    fs::writeBytes(folder / "cert.cer", bytes);
    EXPECT_EQ(fs::readBytes(folder / "cert.cer"), bytes);
    fs::writeFile(folder / "cert.cer", "x");
    EXPECT_EQ(fs::readFile(folder / "cert.cer"), "x");  // replaced, not appended
}

TEST_F(FileIoTest, FailuresRaiseTheRuntimesFileErrors) {
    EXPECT_EQ(errorNumber([&] { fs::readFile(folder / "missing.txt"); }), fs::errors::FileNotFound);
    EXPECT_EQ(errorNumber([&] { fs::readFile(folder / "nofolder" / "a.txt"); }), fs::errors::PathNotFound);
    EXPECT_EQ(errorNumber([&] { fs::writeFile(folder / "nofolder" / "a.txt", "x"); }), fs::errors::PathNotFound);
    EXPECT_EQ(errorNumber([&] { fs::readFile(folder); }), fs::errors::PathFileAccessError);
    if (::geteuid() != 0) {
        fs::writeFile(folder / "locked.txt", "x");
        stdfs::permissions(folder / "locked.txt", stdfs::perms::none);
        EXPECT_EQ(errorNumber([&] { fs::readFile(folder / "locked.txt"); }), fs::errors::PermissionDenied);
    }
}

}  // namespace
