// The host driver playing the host: `addin Brantly.Main GetHTML2 ...` prints the report text
// and `GenerateReport` with an opened database writes the file.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "platform/automation/registry.h"
#include "tests/printing/report/report_test_support.h"

namespace fsys = std::filesystem;

namespace {

std::string quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Runs the driver with the arguments; gives what it printed and its exit status.
std::pair<std::string, int> runDriver(const std::string& driver, const std::vector<std::string>& args) {
    std::string command = quoted(driver);
    for (const auto& a : args) command += " " + quoted(a);
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    std::string out;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    int status = ::pclose(pipe);
    return {out, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

}  // namespace

TEST(BrantlyDriver, PrintsTheReportAndWritesTheFile) {
#ifndef ADDIN_DRIVER
    GTEST_SKIP() << "the host driver is not part of this build";
#else
    auto registry = report_test::scratchFolder() / "driver.reg";
    ::setenv("ADDIN_REGISTRY", registry.c_str(), 1);
    void* library = ::dlopen(BRANTLY_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << ::dlerror();
    char error[512] = {};
    ASSERT_EQ(reinterpret_cast<AddinRegisterFn>(::dlsym(library, "addin_register_server"))(error, sizeof error), 0)
        << error;

    const auto fixtures = report_test::fixtureFolder();
    const auto database = report_test::databaseFrom(fixtures / "seed.sql").string();
    const auto output = (report_test::scratchFolder() / "driver.html").string();
    auto [text, status] = runDriver(ADDIN_DRIVER, {"Brantly.Main", "GetHTML2", database, "select * from tvSales where Qty > 0 ORDER BY Line, ID",
                                                   (fixtures / "nested_groups/template.htm").string(), output});
    EXPECT_EQ(status, 0) << text;
    std::string expected = report_test::readBytes(fixtures / "nested_groups/expected.html");
    expected.resize(expected.size() - 2);  // the file's CR LF; the driver ends its line with LF
    EXPECT_EQ(text, expected + "\n");

    std::tie(text, status) = runDriver(ADDIN_DRIVER, {"Brantly.Main", "GenerateReport", "@db:" + database,
                                                      "SELECT * FROM tvSales WHERE ID IN (1,2,5) ORDER BY ID DESC",
                                                      (fixtures / "no_groups/template.htm").string(), output});
    EXPECT_EQ(status, 0) << text;
    EXPECT_EQ(report_test::readBytes(output), report_test::readBytes(fixtures / "no_groups/expected.html"));

    // A report that cannot be built is an error of the call, and leaves no file.
    std::tie(text, status) = runDriver(ADDIN_DRIVER, {"Brantly.Main", "GenerateReport", "@db:" + database,
                                                      "SELECT * FROM tvSales WHERE ID = 0",
                                                      (fixtures / "no_groups/template.htm").string(), output});
    EXPECT_NE(status, 0);
    EXPECT_NE(text.find("ERROR"), std::string::npos) << text;
    EXPECT_FALSE(fsys::exists(output));
    ::unsetenv("ADDIN_REGISTRY");
#endif
}
