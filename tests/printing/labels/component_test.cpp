// The component library as the host reaches it: registered, created by program identifier,
// called by member name; and the host driver playing the host, with the labels written to a
// file instead of a printer, or printed on a printer of the tests' own CUPS daemon.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "tests/support/cups_daemon.h"
#include "tests/support/driver.h"

#include <cstdio>
#include <cstdlib>

#include "platform/automation/registry.h"
#include "platform/config/config.h"
#include "platform/print/cups_spooler.h"
#include "tests/printing/labels/labels_test_support.h"

using automation::Variant;
namespace fsys = std::filesystem;

namespace {

void registerComponent(const fsys::path& registry) {
    ::setenv("ADDIN_REGISTRY", registry.c_str(), 1);
    void* library = ::dlopen(TIVORAN_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << ::dlerror();
    auto registerServer = reinterpret_cast<AddinRegisterFn>(::dlsym(library, "addin_register_server"));
    ASSERT_NE(registerServer, nullptr);
    char error[512] = {};
    ASSERT_EQ(registerServer(error, sizeof error), 0) << error;
}


}  // namespace

TEST(TivoranComponent, CreatedByProgramIdentifierAndCalledByName) {
    labels_test::LabelsEnvironment environment;  // the spooler is shared with the component
    registerComponent(labels_test::scratchFolder() / "components.reg");
    // The component has its own printer object: its documents go to the file of the setting.
    const auto printed = labels_test::scratchFolder() / "component-printed.txt";
    config::set("Tivoran", "PrintToFile", printed.string());

    auto main = automation::createObject("Tivoran.clsMain");
    auto tpl = labels_test::scratchFolder() / "component.txt";
    labels_test::writeBytes(tpl, "<[Code]>\r\n");
    main->callValues("PrintBarCode2", {Variant(tpl.string()), Variant(std::int16_t{2}),
                                       Variant(labels_test::fixtureDatabase().string()), Variant("Q-Labels Cheap"),
                                       Variant("Zebra")});
    config::clearSet();
    EXPECT_EQ(labels_test::readBytes(printed), "<A-001>\n\f<A-001>\n\f<B-002>\n\f<B-002>\n\f");
    EXPECT_TRUE(environment.spooler().defaultHistory().empty());
    ::unsetenv("ADDIN_REGISTRY");
}

TEST(TivoranDriver, PrintsLabelsToTheFileOfTheSetting) {
    registerComponent(labels_test::scratchFolder() / "driver.reg");
    const auto printed = labels_test::scratchFolder() / "driver-printed.txt";
    ::setenv(config::variableName("Tivoran", "PrintToFile").c_str(), printed.c_str(), 1);
    ::setenv("CUPS_SERVER", (labels_test::scratchFolder() / "no-cups.sock").c_str(), 1);  // no spooler at all
    auto tpl = labels_test::scratchFolder() / "driver.txt";
    labels_test::writeBytes(tpl, "[Code]||[Description]\r\n");

    auto [text, status] = driver_support::run(std::vector<std::string>{"Tivoran.clsMain", "PrintBarCode", tpl.string(), "1",
                                                   "@db:" + labels_test::fixtureDatabase().string(),
                                                   "SELECT * FROM Products WHERE ID = 2"});
    EXPECT_EQ(status, 0) << text;
    EXPECT_EQ(labels_test::readBytes(printed), "B-002\nTuerca\n\f");

    std::tie(text, status) = driver_support::run(std::vector<std::string>{"Tivoran.clsMain", "PrintBarCode", "/no/such/label.txt", "1",
                                                      "@db:" + labels_test::fixtureDatabase().string(), "Products"}).pair();
    EXPECT_EQ(status, 0) << text;
    EXPECT_NE(text.find("MSGBOX Impresión de código de barras | information | Archivo '/no/such/label.txt' no encontrado"),
              std::string::npos)
        << text;

    std::tie(text, status) = driver_support::run(std::vector<std::string>{"Tivoran.clsMain", "PrintBarCode2", tpl.string(), "1",
                                                      tpl.string(), "Products"}).pair();
    EXPECT_NE(status, 0);
    EXPECT_NE(text.find("ERROR"), std::string::npos) << text;

    ::unsetenv(config::variableName("Tivoran", "PrintToFile").c_str());
    ::unsetenv("CUPS_SERVER");
    ::unsetenv("ADDIN_REGISTRY");
}

TEST(TivoranDriver, LabelsOnANamedPrinterAreOneJobOfThatPrinterAndTheDefaultStays) {
    if (auto why = cups_test::use(labels_test::scratchFolder() / "driver-cups"); !why.empty()) GTEST_SKIP() << why;
    registerComponent(labels_test::scratchFolder() / "driver-cups.reg");
    print::CupsSpooler spooler;
    ASSERT_TRUE(spooler.setDefaultPrinter("Reservada"));  // the user's own default, not the daemon's
    auto tpl = labels_test::scratchFolder() / "driver-cups.txt";
    labels_test::writeBytes(tpl, "[Code]\r\n");

    auto [text, status] = driver_support::run(std::vector<std::string>{
        "Tivoran.clsMain", "PrintBarCode2", tpl.string(), "2", labels_test::fixtureDatabase().string(),
        "SELECT * FROM Products WHERE ID <= 3 ORDER BY ID", "Etiquetas"});
    EXPECT_EQ(status, 0) << text;
    EXPECT_EQ(text.find("MSGBOX"), std::string::npos) << text;

    const std::string labels = "A-001\n\fA-001\n\fB-002\n\fB-002\n\fC-003\n\fC-003\n";
    ASSERT_TRUE(cups_test::waitForOutput("Etiquetas", labels.size()));
    EXPECT_EQ(cups_test::printed("Etiquetas"), labels);
    EXPECT_EQ(cups_test::jobTitles("Etiquetas"), std::vector<std::string>{"Tivoran"});  // one job
    EXPECT_EQ(spooler.defaultPrinter(), "Reservada");
    EXPECT_TRUE(cups_test::jobTitles("Reservada").empty());

    // A printer the spooler does not know is refused; nothing goes to the default instead.
    std::tie(text, status) = driver_support::run(std::vector<std::string>{
        "Tivoran.clsMain", "PrintBarCode2", tpl.string(), "1", labels_test::fixtureDatabase().string(),
        "Products", "Zebra"}).pair();
    EXPECT_NE(text.find("MSGBOX Impresión de código de barras | information | La impresora 'Zebra' no existe"),
              std::string::npos)
        << text;
    EXPECT_TRUE(cups_test::jobTitles("Reservada").empty());
    ::unsetenv("ADDIN_REGISTRY");
}
