#include "tests/cfd/files/files_fixture.h"

#include <dlfcn.h>

#include <cstdlib>
#include <mutex>

#include "cfd/files/operations.h"
#include "core/operations.h"
#include "core/thread_state.h"
#include "platform/automation/registry.h"
#include "platform/config/config.h"
#include "platform/fs/file_io.h"
#include "platform/ui/form.h"

namespace filestest {

namespace stdfs = std::filesystem;
using automation::Variant;

namespace {

std::string source(const std::string& relative) { return std::string(ADDIN_SOURCE_DIR) + "/" + relative; }

// The report component's library, registered once per test program in a registry of its own.
void registerReportComponent(const stdfs::path& folder) {
    static std::once_flag once;
    std::call_once(once, [&] {
        const auto registry = folder / "components.reg";
        ::setenv("ADDIN_REGISTRY", registry.c_str(), 1);
        void* library = ::dlopen(BRANTLY_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        if (!library) throw std::runtime_error(::dlerror());
        auto registerServer = reinterpret_cast<AddinRegisterFn>(::dlsym(library, "addin_register_server"));
        char error[512] = {};
        if (!registerServer || registerServer(error, sizeof error) != 0)
            throw std::runtime_error(std::string("registering the report component: ") + error);
    });
}

}  // namespace

void FilesTest::SetUp() {
    HostTest::SetUp();
    const auto* test = testing::UnitTest::GetInstance()->current_test_info();
    root_ = stdfs::temp_directory_path() / ("cfd_files_tests_" + std::to_string(::getpid())) /
            (std::string(test->test_suite_name()) + "." + test->name());
    stdfs::remove_all(root_);
    stdfs::create_directories(root_ / "component");
    registerReportComponent(root_.parent_path());
    ::setenv("ORRICK_DATA_DIR", (root_ / "component").c_str(), 1);

    hostDb = std::make_unique<db::fixtures::TestDatabase>(db::fixtures::Layout::ZVK9);
    conn = hostDb->connection();
    core::threadState().conn = conn;
    seed(fs::readFile(source("tests/fixtures/seed/cfd_files_demo.sql")));

    serverDb = std::make_unique<db::fixtures::TestDatabase>(db::fixtures::Layout::CFDServer);
    serverSql(fs::readFile(source("tests/fixtures/seed/cfd_files_server.sql")));
    config::set("Orrick", "CFDServer1.DataSource", serverDb->path());

    recordingShell = std::make_shared<shell::RecordingShell>();
    shell::install(recordingShell);
    mailer = std::make_shared<mail::RecordingMailer>();
    mail::install(mailer);
    spooler = std::make_shared<print::FakeSpooler>();
    print::PrinterRecord office;
    office.printerName = "Office";
    office.attributes = print::printer_attribute::Default;
    spooler->addPrinter(office);
    print::install(spooler);
    config::set("Brantly", "PrintProgram", "/opt/stand-in/print_program");
    config::set("Brantly", "PrinterWaitMilliseconds", "0");

    cfd::files::provideOperations();
    main = core::createClsMain();
    main->put("Conn", Variant(conn));
}

void FilesTest::TearDown() {
    for (const auto& form : ui::openForms()) form->unload();
    main.reset();  // closes the thread's CFD server connection
    core::clearOperations();
    print::install(nullptr);
    mail::install(nullptr);
    shell::install(nullptr);
    config::clearSet();
    ::unsetenv("ORRICK_DATA_DIR");
    ::unsetenv("ADDIN_DRIVE_C");
    HostTest::TearDown();
    conn.reset();
    serverDb.reset();
    hostDb.reset();
    std::error_code ignored;
    stdfs::remove_all(root_, ignored);
}

void FilesTest::select(std::int32_t moduleId, const std::string& allIds) {
    main->put("ModuleID", Variant(moduleId));
    main->put("AllIDs", Variant(allIds));
}

void FilesTest::executeFunction(const std::string& name) { main->callValues("ExecuteFunction", {Variant(name)}); }

Variant FilesTest::call(const std::string& member, std::vector<Variant>& args) { return main->call(member, args); }

Variant FilesTest::call(const std::string& member, std::vector<Variant>&& args) { return main->call(member, args); }

std::string FilesTest::componentFolder() const { return (root_ / "component").string() + "/"; }

std::string FilesTest::cfdFolder() const { return componentFolder() + "CFD/"; }

std::string FilesTest::scratch(const std::string& name) const {
    stdfs::create_directories(root_ / name);
    return (root_ / name).string() + "/";
}

void FilesTest::installTemplate(const std::string& fixture, const std::string& as) {
    stdfs::create_directories(stdfs::path(componentFolder() + as).parent_path());
    stdfs::copy_file(source("tests/fixtures/cfd_files/" + fixture), componentFolder() + as,
                     stdfs::copy_options::overwrite_existing);
}

void FilesTest::serverSql(const std::string& sql) { serverDb->conn().executeScript(sql); }

void FilesTest::serverUnreachable() { config::set("Orrick", "CFDServer1.DataSource", (root_ / "no-server.db").string()); }

std::vector<std::string> FilesTest::opened() const { return recordingShell->opened(); }

std::vector<std::string> FilesTest::printed() const {
    std::vector<std::string> files;
    for (const auto& call : recordingShell->started())
        for (const auto& argument : call.arguments) files.push_back(argument);
    return files;
}

std::vector<std::string> FilesTest::messageTitles() const {
    std::vector<std::string> titles;
    for (const auto& m : ui->messages()) titles.push_back(m.title);
    return titles;
}

std::string FilesTest::readFile(const std::string& path) const { return fs::readFile(path); }

void FilesTest::writeFile(const std::string& path, const std::string& bytes) const {
    stdfs::create_directories(stdfs::path(path).parent_path());
    fs::writeFile(path, bytes);
}

Variant FilesTest::hostValue(const std::string& accessSql) { return conn->scalar(accessSql); }

}  // namespace filestest
