#include "platform/fs/temporaries.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>

#include "platform/fs/file_io.h"
#include "tests/support/ended_process.h"

namespace {

namespace stdfs = std::filesystem;

TEST(Temporaries, TheWriterIsReadFromATemporarysNameOnly) {
    struct Case {
        const char* name;
        std::optional<pid_t> writer;
    };
    const Case cases[] = {
        {".AAA010101AAA_Factura_CFDi-A12_XAXX010101000.XML.4242-3.tmp", 4242},
        {".SolicitudTimbre_AAA010101AAA_5_12.txt.77-1.tmp", 77},
        {".a.1-1.tmp", 1},
        {"AAA_Factura.XML.4242-3.tmp", std::nullopt},   // not hidden
        {"..4242-3.tmp", std::nullopt},                 // no file name before the tag
        {".Factura.XML.tmp", std::nullopt},             // no process tag
        {".Factura.XML.42x-3.tmp", std::nullopt},
        {".Factura.XML.4242-.tmp", std::nullopt},
        {".Factura.XML.-3.tmp", std::nullopt},
        {".Factura.XML.0-3.tmp", std::nullopt},
        {".Factura.XML.4242-3.TMP", std::nullopt},
        {".Factura.XML.99999999999999999999-3.tmp", std::nullopt},
        {".tmp", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(fs::temporaryWriter(c.name), c.writer) << c.name;
    // What writeFile names its temporaries is read back as this process's.
    EXPECT_EQ(fs::temporaryWriter(fs::temporaryName("/tmp/x/Factura.XML").filename().string()), ::getpid());
}

class LeftTemporaries : public ::testing::Test {
protected:
    void SetUp() override {
        folder = stdfs::temp_directory_path() / ("fs_temporaries_test_" + std::to_string(::getpid()));
        stdfs::remove_all(folder);
        stdfs::create_directories(folder / "sub");
    }
    void TearDown() override { stdfs::remove_all(folder); }

    // A file, last written `age` ago.
    void file(const stdfs::path& path, std::chrono::seconds age = std::chrono::minutes(5)) const {
        fs::writeFile(path, "<cfdi/>");
        stdfs::last_write_time(path, stdfs::file_time_type::clock::now() - age);
    }

    std::set<std::string> names(const stdfs::path& in) const {
        std::set<std::string> out;
        for (const auto& e : stdfs::directory_iterator(in)) out.insert(e.path().filename().string());
        return out;
    }

    stdfs::path folder;
};

// A killed run's temporaries go; what a live process writes, what was written a moment ago, the
// documents themselves and what lies in a subfolder stay.
TEST_F(LeftTemporaries, OnlyThoseOfEndedProcessesGo) {
    const std::string ended = std::to_string(test_support::endedProcess());
    const std::string mine = std::to_string(::getpid());
    const std::string init = "1";  // runs as long as the machine does
    file(folder / (".AAA_Factura_CFDi-A12_XAXX.XML." + ended + "-1.tmp"));
    file(folder / (".SolicitudTimbre_AAA_5_12.txt." + ended + "-2.tmp"));
    file(folder / ("." + std::string(200, 'F') + "." + ended + "-3.tmp"));
    file(folder / (".AAA_Factura_CFDi-A13_XAXX.XML." + mine + "-1.tmp"));
    file(folder / (".AAA_Factura_CFDi-A14_XAXX.XML." + init + "-1.tmp"));
    file(folder / (".AAA_Factura_CFDi-A15_XAXX.XML." + ended + "-4.tmp"), std::chrono::seconds(0));
    file(folder / "AAA_Factura_CFDi-A12_XAXX.XML");
    file(folder / ("AAA_Factura_CFDi-A12_XAXX.XML." + ended + "-5.tmp"));
    file(folder / "sub" / (".AAA_Factura_CFDi-A16_XAXX.XML." + ended + "-1.tmp"));

    EXPECT_EQ(fs::removeLeftTemporaries(folder), 3u);
    EXPECT_EQ(names(folder), (std::set<std::string>{".AAA_Factura_CFDi-A13_XAXX.XML." + mine + "-1.tmp",
                                                    ".AAA_Factura_CFDi-A14_XAXX.XML." + init + "-1.tmp",
                                                    ".AAA_Factura_CFDi-A15_XAXX.XML." + ended + "-4.tmp",
                                                    "AAA_Factura_CFDi-A12_XAXX.XML",
                                                    "AAA_Factura_CFDi-A12_XAXX.XML." + ended + "-5.tmp", "sub"}));
    EXPECT_EQ(names(folder / "sub").size(), 1u);
    // Once it has stood idle, the last one goes too.
    EXPECT_EQ(fs::removeLeftTemporaries(folder, std::chrono::seconds(0)), 1u);
}

TEST_F(LeftTemporaries, AFolderThatCannotBeReadRemovesNothing) {
    EXPECT_EQ(fs::removeLeftTemporaries(folder / "missing"), 0u);
    file(folder / "plain");
    EXPECT_EQ(fs::removeLeftTemporaries(folder / "plain"), 0u);
}

}  // namespace
