#include "tests/cfdi/cfdi_fixture.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "cfdi/model/host_services.h"
#include "cfdi/model/operations.h"
#include "cfdi/model_services.h"
#include "cfdi/operations.h"
#include "cfdi/thread_state.h"
#include "core/component.h"
#include "core/diagnostics.h"
#include "core/thread_state.h"
#include "platform/config/config.h"
#include "platform/fs/component_folder.h"
#include "platform/locale/locale.h"
#include "platform/runtime/date.h"

namespace cfditest {

namespace {

std::filesystem::path newScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "cfdi_test_XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot create a scratch folder");
    return pattern;
}

}  // namespace

void SellaroTest::SetUp() {
    core::setComponentName("Sellaro");
    scratch = newScratchFolder();
    componentDir = scratch / "component";
    std::filesystem::create_directories(componentDir);
    ::setenv(fs::dataFolderVariable("Sellaro").c_str(), componentDir.c_str(), 1);

    ui = std::make_shared<ui::ScriptedUi>();
    ui::installForThread(ui);
    shell = std::make_shared<shell::RecordingShell>();
    shell::install(shell);
    mailer = std::make_shared<mail::RecordingMailer>();
    mail::install(mailer);
    locale::setCurrent(locale::mexicanSpanish());
    runtime::setClock([] { return runtime::fromCivil(2026, 12, 13, 10, 30); });
    core::setDiagnosticSink([this](const std::string& line) { diagnostics.push_back(line); });

    cfdi::threadState() = cfdi::ThreadState{};
    core::threadState() = core::ThreadState{};
    cfdi::clearOperations();
    cfdi::model::clearModelOperations();
    cfdi::model::resetHostServices();
    cfdi::provideModelServices();
}

void SellaroTest::TearDown() {
    cfdi::threadState() = cfdi::ThreadState{};
    core::threadState() = core::ThreadState{};
    cfdi::clearOperations();
    cfdi::model::clearModelOperations();
    cfdi::model::resetHostServices();
    config::clearSet();
    core::setDiagnosticSink({});
    runtime::resetClock();
    mail::install(nullptr);
    shell::install(nullptr);
    ui::installForThread(nullptr);
    database.reset();
    ::unsetenv(fs::dataFolderVariable("Sellaro").c_str());
    std::error_code ec;
    std::filesystem::remove_all(scratch, ec);
}

void SellaroTest::useLayout(Layout layout) {
    database = std::make_unique<db::fixtures::TestDatabase>(layout);
    cfdi::hostContext().conn = database->connection();
    cfdi::hostContext().dataStructureVersion = layout == Layout::ZVK9 ? cfdi::OlderLayout : cfdi::NewerLayout;
}

void SellaroTest::seed(const std::string& sql) { database->conn().executeScript(sql); }

void SellaroTest::setParameter(const std::string& key, const std::string& value) {
    const std::string table = cfdi::hostContext().dataStructureVersion == cfdi::NewerLayout ? "engParameter" : "engParameters";
    database->conn().executeScript("INSERT OR REPLACE INTO " + table + " (\"Key\", \"Value\") VALUES ('" + key + "', '" +
                                   value + "')");
}

void SellaroTest::setNullParameter(const std::string& key) {
    const std::string table = cfdi::hostContext().dataStructureVersion == cfdi::NewerLayout ? "engParameter" : "engParameters";
    database->conn().executeScript("INSERT OR REPLACE INTO " + table + " (\"Key\", \"Value\") VALUES ('" + key + "', NULL)");
}

std::vector<Shown> SellaroTest::shown() const {
    std::vector<Shown> out;
    for (const auto& m : ui->messages()) out.push_back({m.title, m.text});
    return out;
}

std::vector<std::string> SellaroTest::messageTexts() const {
    std::vector<std::string> out;
    for (const auto& m : ui->messages()) out.push_back(m.text);
    return out;
}

void SellaroTest::writeFile(const std::filesystem::path& file, const std::string& content) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << content;
}

std::string SellaroTest::readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace cfditest
