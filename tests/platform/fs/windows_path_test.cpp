#include "platform/fs/windows_path.h"

#include <gtest/gtest.h>

#include "tests/platform/fs/scoped_env.h"

namespace {

struct PathCase {
    const char* windows;
    const char* local;
};

TEST(WindowsPathTest, TranslatesSeparatorsAndDropsDrives) {
    ScopedEnv noDrive("ADDIN_DRIVE_C", std::nullopt);
    const PathCase cases[] = {
        {"CFD\\", "CFD/"},
        {"Templates\\CFDFactura.htm", "Templates/CFDFactura.htm"},
        {"C:\\Docs\\CFD\\", "/Docs/CFD/"},
        {"c:\\Docs\\a.xml", "/Docs/a.xml"},
        {"C:a.xml", "a.xml"},
        {"\\\\srv\\share\\a.xml", "//srv/share/a.xml"},
        {"mixed/sep\\a", "mixed/sep/a"},
        {"/already/local", "/already/local"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(fs::localPath(c.windows), c.local) << c.windows;
}

TEST(WindowsPathTest, DriveMapsToTheFolderNamedForIt) {
    ScopedEnv drive("ADDIN_DRIVE_D", "/srv/data");
    EXPECT_EQ(fs::localPath("D:\\CFD\\a.xml"), "/srv/data/CFD/a.xml");
    EXPECT_EQ(fs::localPath("d:CFD\\"), "/srv/data/CFD/");
    EXPECT_EQ(fs::localPath("D:"), "/srv/data");
    ScopedEnv slashed("ADDIN_DRIVE_D", "/srv/data/");
    EXPECT_EQ(fs::localPath("D:\\a"), "/srv/data/a");
}

TEST(WindowsPathTest, AFolderGetsOneFinalSeparatorWhateverItWasWrittenWith) {
    ScopedEnv noDrive("ADDIN_DRIVE_C", std::nullopt);
    const PathCase cases[] = {
        {"/srv/docs", "/srv/docs/"},   {"/srv/docs/", "/srv/docs/"}, {"/srv/docs//", "/srv/docs/"},
        {"C:\\Docs\\CFD", "/Docs/CFD/"}, {"C:\\Docs\\CFD\\", "/Docs/CFD/"}, {"CFD", "CFD/"},
        {"/", "/"},                    {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(fs::folderPrefix(c.windows), c.local) << c.windows;
}

}  // namespace
