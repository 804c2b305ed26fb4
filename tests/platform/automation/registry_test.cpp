#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/automation/error.h"
#include "platform/automation/registry.h"

using namespace automation;

namespace {

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() / ("registry-test-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        old_ = std::getenv("ADDIN_REGISTRY") ? std::getenv("ADDIN_REGISTRY") : "";
        setenv("ADDIN_REGISTRY", (dir_ / "components.reg").c_str(), 1);
    }
    void TearDown() override {
        if (old_.empty()) unsetenv("ADDIN_REGISTRY");
        else setenv("ADDIN_REGISTRY", old_.c_str(), 1);
        std::filesystem::remove_all(dir_);
    }
    std::filesystem::path dir_;
    std::string old_;
};

int callEntry(const char* name) {
    void* h = dlopen(TEST_COMPONENT_PATH, RTLD_NOW | RTLD_LOCAL);
    EXPECT_NE(h, nullptr) << dlerror();
    char error[256] = {};
    auto fn = reinterpret_cast<AddinRegisterFn>(dlsym(h, name));
    EXPECT_NE(fn, nullptr);
    return fn(error, sizeof error);
}

}  // namespace

TEST_F(RegistryTest, CreatesAClassOfAnotherLibraryByProgramIdentifier) {
    EXPECT_THROW(createObject("TestComponent.Greeter"), AutomationError);

    ASSERT_EQ(callEntry("addin_register_server"), 0);
    auto lines = readRegistry();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].library, std::filesystem::path(TEST_COMPONENT_PATH));

    auto g = createObject("testcomponent.greeter");
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->callValues("Greet", {Variant("Ana")}), Variant("Hola Ana"));
    EXPECT_NE(createObject("{11111111-2222-3333-4444-555555555555}"), nullptr);

    // Registered, but only its collection may make it.
    try {
        createObject("TestComponent.Record");
        FAIL();
    } catch (const AutomationError& e) {
        EXPECT_EQ(e.number(), errors::CannotCreateObject);
    }

    // Registering twice keeps one line per class; unregistering removes them.
    ASSERT_EQ(callEntry("addin_register_server"), 0);
    EXPECT_EQ(readRegistry().size(), 2u);
    ASSERT_EQ(callEntry("addin_unregister_server"), 0);
    EXPECT_TRUE(readRegistry().empty());
}

TEST_F(RegistryTest, LibraryKnowsWhenItCanBeUnloaded) {
    ASSERT_EQ(callEntry("addin_register_server"), 0);
    void* h = dlopen(TEST_COMPONENT_PATH, RTLD_NOW | RTLD_LOCAL);
    auto canUnload = reinterpret_cast<AddinCanUnloadFn>(dlsym(h, "addin_can_unload_now"));
    {
        auto g = createObject("TestComponent.Greeter");
        EXPECT_EQ(canUnload(), 1);
    }
    EXPECT_EQ(canUnload(), 0);
}
