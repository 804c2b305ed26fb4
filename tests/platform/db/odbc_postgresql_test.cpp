// The server engine behind the connection, through ODBC, against the throwaway PostgreSQL cluster.
#include <gtest/gtest.h>

#include "platform/automation/error.h"
#include "platform/db/connection.h"
#include "tests/platform/db/variant_print.h"
#include "tests/support/postgresql/cluster.h"

namespace {

using automation::Variant;

class PostgreSQLOdbc : public ::testing::Test {
protected:
    void SetUp() override {
        SKIP_WITHOUT_POSTGRESQL();
        server = std::make_unique<pgtest::ServerDatabase>();
    }
    std::unique_ptr<pgtest::ServerDatabase> server;
};

TEST_F(PostgreSQLOdbc, Smoke) {
    auto& c = server->conn();
    EXPECT_EQ(c.scalar("SELECT Value FROM engParameter WHERE [Key] = 'CFDForceProcess'"), Variant("0"));
    auto rs = c.openRecordset("SELECT * FROM docDocumentCFD WHERE DocumentID = 5", db::CursorKind::Keyset, db::LockKind::Optimistic);
    rs->addNew();
    const Variant id = rs->value("DocumentCFDID");
    rs->setValue("DocumentID", 5);
    rs->setValue("TotalLetter", "CIENTO DIECISÉIS PESOS");
    rs->setValue("CFDFileXML", automation::Bytes{1, 2, 0, 3});
    rs->update();
    EXPECT_EQ(c.scalar("SELECT TotalLetter FROM docDocumentCFD WHERE DocumentCFDID = ?", {id}), Variant("CIENTO DIECISÉIS PESOS"));
    EXPECT_EQ(c.execute("UPDATE engParameter SET Value = 1 WHERE [Key] = 'CFDForceProcess'"), 1);
}

}  // namespace
