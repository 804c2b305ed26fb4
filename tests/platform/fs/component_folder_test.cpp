#include "platform/fs/component_folder.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include "platform/automation/error.h"
#include "platform/fs/file_io.h"
#include "tests/platform/fs/scoped_env.h"

namespace {

namespace stdfs = std::filesystem;

class ComponentFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        handle_ = dlopen(FS_PROBE_PATH, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle_, nullptr) << dlerror();
        auto probe = reinterpret_cast<const void* (*)()>(dlsym(handle_, "probeAddress"));
        ASSERT_NE(probe, nullptr);
        address_ = probe();
    }
    void TearDown() override {
        if (handle_) dlclose(handle_);
    }

    const stdfs::path probeFolder = stdfs::canonical(stdfs::path(FS_PROBE_PATH).parent_path());
    ScopedEnv noCommonOverride{"ADDIN_DATA_DIR", std::nullopt};
    ScopedEnv noProbeOverride{"PROBE_DATA_DIR", std::nullopt};
    void* handle_ = nullptr;
    const void* address_ = nullptr;
};

TEST_F(ComponentFolderTest, FolderOfTheLibraryHoldingTheAddress) {
    EXPECT_EQ(fs::libraryFolder(address_), probeFolder);
    EXPECT_EQ(fs::componentFolder("Probe", address_), probeFolder);
    EXPECT_EQ(fs::besideComponent("Probe", "Templates\\Factura.htm", address_),
              probeFolder / "Templates" / "Factura.htm");
}

TEST_F(ComponentFolderTest, FolderIsRememberedUnderTheComponentsName) {
    fs::componentFolder("Probe", address_);
    EXPECT_EQ(fs::componentFolder("Probe"), probeFolder);
    EXPECT_EQ(fs::besideComponent("Probe", "DBPwd.ini"), probeFolder / "DBPwd.ini");
}

TEST_F(ComponentFolderTest, UnknownComponentFallsBackToThePlatformLibrariesFolder) {
    const void* insidePlatform = reinterpret_cast<const void*>(&fs::libraryFolder);
    EXPECT_EQ(fs::componentFolder("NeverSeen"), fs::libraryFolder(insidePlatform));
}

TEST_F(ComponentFolderTest, ComponentVariableWinsOverCommonVariableAndLibrary) {
    auto data = stdfs::temp_directory_path();
    {
        ScopedEnv common("ADDIN_DATA_DIR", (data / "common").string());
        EXPECT_EQ(fs::componentFolder("Probe", address_), data / "common");
        ScopedEnv own("PROBE_DATA_DIR", (data / "own").string());
        EXPECT_EQ(fs::componentFolder("Probe", address_), data / "own");
        EXPECT_EQ(fs::besideComponent("Probe", "CFD\\a.xml"), data / "own" / "CFD" / "a.xml");
    }
    EXPECT_EQ(fs::componentFolder("Probe", address_), probeFolder);
}

TEST_F(ComponentFolderTest, EmptyVariableCountsAsUnset) {
    ScopedEnv own("PROBE_DATA_DIR", "");
    EXPECT_EQ(fs::componentFolder("Probe", address_), probeFolder);
}

TEST_F(ComponentFolderTest, VariableNameIsTheUpperCasedComponentName) {
    EXPECT_EQ(fs::dataFolderVariable("Brantly"), "BRANTLY_DATA_DIR");
    EXPECT_EQ(fs::dataFolderVariable("my.comp"), "MY_COMP_DATA_DIR");
}

TEST_F(ComponentFolderTest, AddressOutsideAnyLibraryRaises) {
    int onTheStack = 0;
    EXPECT_THROW(fs::libraryFolder(&onTheStack), automation::AutomationError);
}

}  // namespace
