#include "tests/cfd/cfd_fixture.h"

#include "cfd/operations.h"
#include "platform/automation/error.h"  // before core/operations.h, which uses it
#include "core/operations.h"
#include "core/thread_state.h"
#include "platform/config/config.h"
#include "platform/fs/file_io.h"

namespace cfdtest {

using automation::Variant;

namespace {

std::string seedFile(const std::string& name) {
    return fs::readFile(std::string(ADDIN_SOURCE_DIR) + "/tests/fixtures/seed/" + name);
}

}  // namespace

void CfdTest::SetUp() {
    HostTest::SetUp();
    seed(seedFile("cfd_demo.sql"));
    server = std::make_unique<db::fixtures::TestDatabase>(db::fixtures::Layout::CFDServer);
    server->conn().executeScript(seedFile("cfd_server_rows.sql"));
    config::set("Orrick", "CFDServer1.DataSource", server->path());
    documents = server->folder() / "CFD";
    setParameter("CFDDocumentsPath", documents.string() + "/");
    cfd::provideOperations();
    main = core::createClsMain();
    main->put("Conn", Variant(conn));
}

void CfdTest::TearDown() {
    main.reset();
    core::clearOperations();
    config::clearSet();
    HostTest::TearDown();
    server.reset();
}

void CfdTest::fresh() {
    TearDown();
    SetUp();
}

void CfdTest::processCFD(std::int32_t moduleId, const std::string& allIds) {
    main->put("ModuleID", moduleId);
    main->put("AllIDs", allIds);
    main->callValues("ExecuteFunction", {Variant("ProcessCFD")});
}

Variant CfdTest::call(const std::string& member, std::vector<Variant> args) { return main->call(member, args); }

void CfdTest::sendCFD(std::int32_t moduleId, std::int16_t type, std::int32_t id) {
    main->put("ModuleID", moduleId);
    call("SendCFD", {Variant(type), Variant(id)});
}

bool CfdTest::refreshGrid() { return main->get("RefreshGrid").toBool(); }

void CfdTest::serverSql(const std::string& sql) { server->conn().executeScript(sql); }

Variant CfdTest::serverValue(const std::string& sql) { return server->conn().scalar(sql); }

long CfdTest::serverCount(const std::string& sql) { return serverValue(sql).toLong(); }

Variant CfdTest::serverRow(std::int16_t type, std::int32_t id, const std::string& column) {
    return serverValue("SELECT [" + column + "] FROM docDocumentCFD WHERE BusinessEntityID=7 AND DocumentTypeID=" +
                       std::to_string(type) + " AND DocumentID=" + std::to_string(id));
}

Variant CfdTest::host(const std::string& table, const std::string& key, std::int32_t id, const std::string& column) {
    return conn->scalar("SELECT [" + column + "] FROM [" + table + "] WHERE [" + key + "]=" + std::to_string(id));
}

void CfdTest::issue(std::int16_t type, std::int32_t id, const Variant& folio, const Variant& serial,
                    const std::string& xml, const std::string& html) {
    server->conn().execute(
        "UPDATE docDocumentCFD SET CFDStatusID=3, CFDStatusError=Null, CFDFolio=?, CFDSerial=?, CFDFileXML=?, "
        "CFDFileHTML=? WHERE BusinessEntityID=7 AND DocumentTypeID=? AND DocumentID=?",
        {folio, serial, Variant(automation::Bytes(xml.begin(), xml.end())),
         Variant(automation::Bytes(html.begin(), html.end())), Variant(type), Variant(id)});
}

void CfdTest::expectServerRow(std::int16_t type, std::int32_t id, const Expected& expected) {
    for (const auto& [column, value] : expected) {
        const Variant actual = serverRow(type, id, column);
        if (value.isNull())
            EXPECT_TRUE(actual.isNull()) << column << " is " << automation::describe(actual);
        else
            EXPECT_EQ(automation::looseEquals(actual, value), true)
                << column << " is " << automation::describe(actual) << ", not " << automation::describe(value);
    }
}

std::vector<std::string> CfdTest::boxes() const {
    std::vector<std::string> lines;
    for (const auto& m : ui->messages()) lines.push_back(m.title + " | " + m.text);
    return lines;
}

}  // namespace cfdtest
