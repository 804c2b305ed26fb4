// The component library as Orrick and Sellaro reach it: registered, created by program
// identifier and called by member name only.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/automation/registry.h"
#include "tests/printing/report/report_test_support.h"

using automation::Variant;

TEST(BrantlyComponent, CreatedByProgramIdentifierAndCalledByName) {
    report_test::ReportEnvironment environment;
    auto registry = report_test::scratchFolder() / "components.reg";
    ::setenv("ADDIN_REGISTRY", registry.c_str(), 1);
    void* library = ::dlopen(BRANTLY_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << ::dlerror();
    auto registerServer = reinterpret_cast<AddinRegisterFn>(::dlsym(library, "addin_register_server"));
    ASSERT_NE(registerServer, nullptr);
    char error[512] = {};
    ASSERT_EQ(registerServer(error, sizeof error), 0) << error;

    auto main = automation::createObject("Brantly.Main");
    auto tpl = report_test::scratchFolder() / "component.htm";
    report_test::writeBytes(tpl, "<DETAIL>[Product];</DETAIL>");
    auto dbFile = report_test::databaseFrom(report_test::fixtureFolder() / "seed.sql");
    Variant text = main->callValues("GetHTML2", {Variant(dbFile.string()), Variant("SELECT * FROM tvSales WHERE ID < 3 ORDER BY ID"),
                                                 Variant(tpl.string()), Variant(""), Variant(std::int16_t{3})});
    EXPECT_EQ(text, Variant("Tornillo;Tuerca;"));

    auto sums = automation::createObject("Brantly.SumFields");
    sums->callValues("Add", {Variant("Amount"), Variant("Amount")});
    EXPECT_EQ(sums->get("Count"), Variant(std::int32_t{1}));
    auto field = automation::createObject("brantly.sumfield");
    field->put("Total", Variant(2.5));
    EXPECT_EQ(field->get("Total"), Variant(2.5));
    ::unsetenv("ADDIN_REGISTRY");
}
