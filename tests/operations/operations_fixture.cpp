#include "tests/operations/operations_fixture.h"

#include "core/operations.h"
#include "operations/operations.h"
#include "platform/ui/form.h"

namespace opstest {

using automation::Variant;

void OperationsTest::SetUp() {
    HostTest::SetUp();
    operations::provideOperations();
    main = core::createClsMain();
    form = std::make_shared<RecordingForm>();
    main->put("Conn", Variant(conn));
    main->put("frmTV", Variant(form));
}

void OperationsTest::TearDown() {
    // Windows left open by a test (the reorder window stays open by design) go with it.
    for (auto& open : ui::openForms()) open->unload();
    main.reset();
    core::clearOperations();
    HostTest::TearDown();
}

void OperationsTest::run(const std::string& functionName, const std::string& allIds, std::int32_t moduleId) {
    main->put("ModuleID", moduleId);
    main->put("AllIDs", allIds);
    main->callValues("ExecuteFunction", {Variant(functionName)});
}

Variant OperationsTest::call(const std::string& member, std::vector<Variant> args) {
    return main->call(member, args);
}

bool OperationsTest::refreshGrid() { return main->get("RefreshGrid").toBool(); }

long OperationsTest::count(const std::string& accessSql) { return conn->scalar(accessSql).toLong(); }

std::vector<std::string> OperationsTest::titledMessages() const {
    std::vector<std::string> shown;
    for (const auto& m : ui->messages()) shown.push_back(m.title + "|" + m.text);
    return shown;
}

}  // namespace opstest
