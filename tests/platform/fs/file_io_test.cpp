#include "platform/fs/file_io.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <thread>

#include "platform/automation/clerk_words.h"
#include "platform/automation/error.h"
#include "platform/fs/space_fault.h"
#include "tests/platform/fs/scoped_env.h"

namespace {

namespace stdfs = std::filesystem;

class FileIoTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = stdfs::temp_directory_path() / ("fs_io_test_" + std::to_string(::getpid()));
        stdfs::remove_all(folder);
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

    // What the folder holds, by name: a temporary left behind would show here.
    std::vector<std::string> names() const {
        std::vector<std::string> all;
        for (const auto& entry : stdfs::directory_iterator(folder)) all.push_back(entry.path().filename().string());
        std::sort(all.begin(), all.end());
        return all;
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

// Files written whole or not at all, on a disk made full through the file layer's test point
// (space_fault.h).
TEST_F(FileIoTest, AWriteThatDoesNotFitLeavesTheOldFileOrNoneAndNoTemporary) {
    const std::string stamped(4096, 'x');
    struct Case {
        const char* name;
        std::optional<std::string> before;
        const char* spaceLeft;
    };
    const Case cases[] = {
        {"new file, disk full", std::nullopt, "0"},
        {"new file, room for part of it", std::nullopt, "1000"},
        {"old file, disk full", "<cfdi/>", "0"},
        {"old file, room for part of it", "<cfdi/>", "1000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stdfs::remove_all(folder);
        stdfs::create_directories(folder);
        if (c.before) fs::writeFile(folder / "A1.XML", *c.before);
        {
            ScopedEnv full(fs::detail::SpaceLeftVariable, c.spaceLeft);
            EXPECT_EQ(errorNumber([&] { fs::writeFile(folder / "A1.XML", stamped); }), fs::errors::DiskFull);
            EXPECT_EQ(errorNumber([&] { fs::appendFile(folder / "A1.XML", stamped); }), fs::errors::DiskFull);
        }
        if (c.before) {
            EXPECT_EQ(names(), std::vector<std::string>{"A1.XML"});
            EXPECT_EQ(fs::readFile(folder / "A1.XML"), *c.before);
        } else {
            EXPECT_TRUE(names().empty());
        }
        // Once there is room again the same call writes the file whole.
        fs::writeFile(folder / "A1.XML", stamped);
        EXPECT_EQ(fs::readFile(folder / "A1.XML"), stamped);
        EXPECT_EQ(names(), std::vector<std::string>{"A1.XML"});
    }
}

TEST_F(FileIoTest, TheSpaceLeftBoundsEachFileNotTheFirstOneOnly) {
    ScopedEnv full(fs::detail::SpaceLeftVariable, "8");
    fs::writeFile(folder / "small.txt", "12345678");
    fs::writeFile(folder / "other.txt", "abcdefgh");
    EXPECT_EQ(errorNumber([&] { fs::appendFile(folder / "small.txt", "9"); }), fs::errors::DiskFull);
    EXPECT_EQ(fs::readFile(folder / "small.txt"), "12345678");
    EXPECT_EQ(fs::readFile(folder / "other.txt"), "abcdefgh");
}

// A folder that cannot be made says why, naming the folder it concerns as a folder (with its
// final separator); one that is there, or that is made, raises nothing.
TEST_F(FileIoTest, AFolderThatCannotBeMadeSaysWhy) {
    EXPECT_NO_THROW(fs::createFolder(folder / "CFD"));
    EXPECT_TRUE(stdfs::is_directory(folder / "CFD"));
    EXPECT_NO_THROW(fs::createFolder(folder / "CFD"));
    fs::writeFile(folder / "plain", "x");
    struct Case {
        stdfs::path target;
        int number;
        std::string subject;
    };
    const Case cases[] = {
        {folder / "missing" / "CFD", fs::errors::PathNotFound, (folder / "missing" / "").string()},
        {folder / "plain" / "CFD", fs::errors::PathNotFound, (folder / "plain" / "").string()},
    };
    for (const Case& c : cases) {
        try {
            fs::createFolder(c.target);
            ADD_FAILURE() << c.target;
        } catch (const automation::AutomationError& e) {
            EXPECT_EQ(e.number(), c.number) << c.target;
            EXPECT_EQ(e.subject(), c.subject) << c.target;
        }
    }
    // Told to the clerk as the folder it is.
    EXPECT_EQ(automation::clerkWords(automation::AutomationError(fs::errors::PermissionDenied, "Permission denied")
                                         .about("/datos/CFD/")),
              "No tiene permiso para usar la carpeta «/datos/CFD/»; pida acceso a esa carpeta y vuelva a intentar.");
}

TEST_F(FileIoTest, AppendingAddsAtTheEnd) {
    fs::appendFile(folder / "labels.txt", "uno\f");
    fs::appendFile(folder / "labels.txt", "dos\f");
    EXPECT_EQ(fs::readFile(folder / "labels.txt"), "uno\fdos\f");
}

TEST_F(FileIoTest, AReplacedFileKeepsItsPermissions) {
    fs::writeFile(folder / "report.htm", "old");
    stdfs::permissions(folder / "report.htm", stdfs::perms::owner_read | stdfs::perms::owner_write |
                                                  stdfs::perms::group_read);
    fs::writeFile(folder / "report.htm", "new");
    EXPECT_EQ(stdfs::status(folder / "report.htm").permissions(),
              stdfs::perms::owner_read | stdfs::perms::owner_write | stdfs::perms::group_read);
    if (::geteuid() != 0) {
        // A file the user made read-only is not replaced behind its back.
        stdfs::permissions(folder / "report.htm", stdfs::perms::owner_read);
        EXPECT_EQ(errorNumber([&] { fs::writeFile(folder / "report.htm", "newer"); }), fs::errors::PermissionDenied);
        EXPECT_EQ(fs::readFile(folder / "report.htm"), "new");
    }
}

// A private file is its owner's alone from its first byte, whether it is new or replaces one
// that others could read, and whatever the process's umask lets through.
TEST_F(FileIoTest, APrivateFileIsTheOwnersAlone) {
    const auto ownerOnly = stdfs::perms::owner_read | stdfs::perms::owner_write;
    const mode_t umask = ::umask(0);
    fs::writePrivateFile(folder / "new.txt", "uno");
    fs::writeFile(folder / "shared.txt", "dos");
    fs::writePrivateFile(folder / "shared.txt", "tres");
    ::umask(umask);
    EXPECT_EQ(stdfs::status(folder / "new.txt").permissions(), ownerOnly);
    EXPECT_EQ(stdfs::status(folder / "shared.txt").permissions(), ownerOnly);
    EXPECT_EQ(fs::readFile(folder / "shared.txt"), "tres");
}

TEST_F(FileIoTest, ALinkIsWrittenThroughAndADirectoryIsNotReplaced) {
    stdfs::create_directories(folder / "real");
    fs::writeFile(folder / "real" / "A1.XML", "old");
    stdfs::create_symlink(folder / "real" / "A1.XML", folder / "link.XML");
    fs::writeFile(folder / "link.XML", "new");
    EXPECT_TRUE(stdfs::is_symlink(folder / "link.XML"));
    EXPECT_EQ(fs::readFile(folder / "real" / "A1.XML"), "new");

    stdfs::create_directories(folder / "A2.XML");
    EXPECT_EQ(errorNumber([&] { fs::writeFile(folder / "A2.XML", "x"); }), fs::errors::PathFileAccessError);
    EXPECT_TRUE(stdfs::is_directory(folder / "A2.XML"));
    EXPECT_EQ(names(), (std::vector<std::string>{"A2.XML", "link.XML", "real"}));
}

TEST_F(FileIoTest, APipeInTheFilesPlaceTakesTheBytesAsTheyCome) {
    const stdfs::path pipe = folder / "port";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    std::string received;
    std::thread reader([&] {
        std::ifstream in(pipe, std::ios::binary);
        received.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    });
    fs::appendFile(pipe, "etiqueta\f");
    reader.join();
    EXPECT_EQ(received, "etiqueta\f");
    EXPECT_TRUE(stdfs::is_fifo(pipe));
    EXPECT_EQ(names(), std::vector<std::string>{"port"});
}

}  // namespace
