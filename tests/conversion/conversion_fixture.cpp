#include "tests/conversion/conversion_fixture.h"

#include "conversion/operations.h"
#include "platform/automation/error.h"
#include "core/operations.h"
#include "platform/fs/file_io.h"

namespace conversiontest {

using automation::Variant;

void ConversionTest::SetUp() {
    HostTest::SetUp();
    seed(fs::readFile(std::string(ADDIN_SOURCE_DIR) + "/tests/fixtures/seed/conversion_demo.sql"));
    conversion::provideOperations();
    main = core::createClsMain();
    form = std::make_shared<RecordingForm>();
    main->put("Conn", Variant(conn));
    main->put("frmTV", Variant(form));
}

void ConversionTest::TearDown() {
    main.reset();
    core::clearOperations();
    HostTest::TearDown();
}

void ConversionTest::run(std::int32_t moduleId, const std::string& allIds, const std::string& functionName) {
    main->put("ModuleID", moduleId);
    main->put("AllIDs", allIds);
    main->callValues("ExecuteFunction", {Variant(functionName)});
}

bool ConversionTest::refreshGrid() { return main->get("RefreshGrid").toBool(); }

std::vector<std::int32_t> ConversionTest::invoiceIds(const std::string& table) {
    std::vector<std::int32_t> ids;
    auto rs = conn->openRecordset("SELECT InvoiceID FROM " + table + " ORDER BY InvoiceID");
    for (; !rs->eof(); rs->moveNext()) ids.push_back(rs->value("InvoiceID").toLong());
    return ids;
}

std::vector<std::string> ConversionTest::openedInvoices(const std::string& kind,
                                                        const std::vector<std::int32_t>& ids) const {
    std::vector<std::string> lines;
    for (auto id : ids) lines.push_back(kind + " " + std::to_string(id));
    return lines;
}

Variant ConversionTest::value(const std::string& table, std::int32_t invoiceId, const std::string& column) {
    return conn->scalar("SELECT [" + column + "] FROM " + table + " WHERE InvoiceID=" + std::to_string(invoiceId));
}

long ConversionTest::count(const std::string& accessSql) { return conn->scalar(accessSql).toLong(); }

}  // namespace conversiontest
