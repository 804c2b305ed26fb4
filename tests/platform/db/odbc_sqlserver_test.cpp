// The server engine behind the connection as SQL Server, through the real ODBC layer and the
// tests' driver that answers as that engine (tests/support/fake_sqlserver_odbc): what each
// transaction sends and in which order, how the write lock's answer is told, a refused login,
// and a table changed by another session.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "platform/automation/clerk_words.h"
#include "platform/automation/error.h"
#include "platform/db/connection.h"
#include "platform/db/errors.h"
#include "platform/db/field_type.h"
#include "tests/fixtures/db_fixture.h"
#include "tests/platform/db/new_row_values.h"
#include "tests/support/fake_sqlserver_odbc/fake_sqlserver.h"
#include "tests/support/test_files.h"

namespace {

using automation::Variant;

class SqlServerThroughODBC : public ::testing::Test {
protected:
    void SetUp() override {
        folder = test_files::freshFolder("odbc-sqlserver");
        db::fixtures::createDatabase(folder / "server.db", db::fixtures::Layout::CFDServer);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    db::ConnectionRef open(int lockAnswer = 0, const std::string& password = "Pa55-word") const {
        db::ConnectionDescription d;
        d.dataSource = fake_sqlserver::connectionText(
            {(folder / "server.db").string(), (folder / "sent.log").string(), lockAnswer});
        d.userId = "cfd";
        d.password = password;
        return db::Connection::open(d);
    }
    // What the driver was given since the last call.
    std::vector<std::string> sent() {
        auto all = fake_sqlserver::recorded((folder / "sent.log").string());
        std::vector<std::string> fresh(all.begin() + static_cast<long>(seen), all.end());
        seen = all.size();
        return fresh;
    }
    long rows(db::Connection& c) { return c.scalar("SELECT count(*) FROM docDocumentCFD").toLong(); }
    static void addRow(db::Connection& c, int documentId) {
        auto rs = c.openRecordset("SELECT * FROM docDocumentCFD WHERE DocumentCFDID = 0", db::CursorKind::Keyset,
                                  db::LockKind::Optimistic);
        rs->addNew();
        rs->setValue("BusinessEntityID", 7);
        rs->setValue("DocumentID", documentId);
        rs->setValue("DocumentTypeID", std::int16_t{5});
        rs->setValue("TotalLetter", "(CIEN PESOS 00/100 M.N.)");
        rs->update();
    }

    std::filesystem::path folder;
    std::size_t seen = 0;
};

bool isLockCall(const std::string& text) { return text == "{? = call sp_getapplock(?, ?, ?)}"; }

TEST_F(SqlServerThroughODBC, WriteTransactionsSendBeginTheLockTheWritesAndCommitOneStatementEach) {
    auto c = open();
    EXPECT_EQ(sent(), std::vector<std::string>{"SET LOCK_TIMEOUT 5000"});
    struct Case {
        const char* scope;
        std::size_t locks;
    };
    for (const Case& k : {Case{"", 1}, Case{"docDocumentCFD/7/5/8001", 2}}) {
        SCOPED_TRACE(k.scope);
        {
            db::Transaction t(*c, k.scope);
            addRow(*c, 8001 + static_cast<int>(k.locks));
            c->execute("UPDATE docDocumentCFD SET CFDStatusID = 2 WHERE DocumentID = ?", {Variant(8001 + static_cast<int>(k.locks))});
            t.commit();
        }
        const auto texts = sent();
        ASSERT_GE(texts.size(), k.locks + 3);
        EXPECT_EQ(texts.front(), "BEGIN TRANSACTION");
        for (std::size_t i = 1; i <= k.locks; ++i) EXPECT_TRUE(isLockCall(texts[i])) << texts[i];
        EXPECT_FALSE(isLockCall(texts[k.locks + 1])) << texts[k.locks + 1];
        EXPECT_EQ(texts.back(), "COMMIT TRANSACTION");
        for (const std::string& text : texts) EXPECT_TRUE(fake_sqlserver::isOneStatementOrNewRowsInsert(text)) << text;
    }
    EXPECT_EQ(rows(*c), 2);
    EXPECT_EQ(c->scalar("SELECT count(*) FROM docDocumentCFD WHERE CFDStatusID = 2").toLong(), 2);
}

// The savepoint of an inner transaction, and its rollback, stay inside the outer one.
TEST_F(SqlServerThroughODBC, InnerTransactionRolledBackKeepsTheOuterOnesWrites) {
    auto c = open();
    sent();
    c->beginTrans();
    addRow(*c, 8001);
    c->beginTrans();
    addRow(*c, 8002);
    c->rollbackTrans();
    c->commitTrans();
    const auto texts = sent();
    const auto save = std::find_if(texts.begin(), texts.end(),
                                   [](const std::string& t) { return t.starts_with("SAVE TRANSACTION acc_sp"); });
    ASSERT_NE(save, texts.end());
    const std::string savepoint = save->substr(17);
    EXPECT_NE(std::find(save, texts.end(), "ROLLBACK TRANSACTION " + savepoint), texts.end());
    EXPECT_EQ(texts.front(), "BEGIN TRANSACTION");
    EXPECT_EQ(texts.back(), "COMMIT TRANSACTION");
    EXPECT_EQ(c->scalar("SELECT DocumentID FROM docDocumentCFD").toLong(), 8001);
}

// Not granted in time, or a deadlock's victim: a busy database, in the clerk's busy words.
// Refused (-999): an error of its own, in Spanish. Neither writes anything, and the transaction
// is rolled back on the engine.
TEST_F(SqlServerThroughODBC, LockAnswersOtherThanGrantedStopTheTransactionBeforeAnyWrite) {
    struct Case {
        int answer;
        int number;
        const char* words;
    };
    const Case cases[] = {
        {-1, db::errors::Locked, "Otro usuario está guardando en la base de datos y no terminó a tiempo"},
        {-3, db::errors::Locked, "Otro usuario está guardando en la base de datos y no terminó a tiempo"},
        {-999, db::errors::DatabaseError, "El servidor de la base de datos rechazó la petición de exclusividad"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.answer);
        auto c = open(k.answer);
        sent();
        try {
            db::Transaction t(*c, "docDocumentCFD/7/5/8001");
            addRow(*c, 8001);
            t.commit();
            ADD_FAILURE() << "the transaction went on";
        } catch (const automation::AutomationError& e) {
            EXPECT_EQ(e.number(), k.number);
            EXPECT_EQ(automation::clerkWords(e).rfind(k.words, 0), 0u) << automation::clerkWords(e);
        }
        const auto texts = sent();
        ASSERT_EQ(texts.size(), 3u);
        EXPECT_EQ(texts[0], "BEGIN TRANSACTION");
        EXPECT_TRUE(isLockCall(texts[1])) << texts[1];
        EXPECT_EQ(texts[2], "IF @@TRANCOUNT > 0 ROLLBACK TRANSACTION");
        EXPECT_EQ(rows(*c), 0);
        // The connection goes on: the next statement is taken.
        EXPECT_EQ(c->transactionLevel(), 0);
    }
}

TEST_F(SqlServerThroughODBC, RefusedLoginIsToldAsAWrongUserOrPassword) {
    test_files::writeBytes(folder / "server.db.password", "Pa55-word\n");
    EXPECT_NO_THROW(open());
    try {
        open(0, "Wr0ng-Pa55");
        ADD_FAILURE() << "the login was taken";
    } catch (const automation::AutomationError& e) {
        EXPECT_EQ(e.number(), db::errors::LoginRefused);
        const std::string words = automation::clerkWords(e);
        EXPECT_NE(words.find("no aceptó el usuario ni la contraseña"), std::string::npos) << words;
        EXPECT_EQ(words.find("Wr0ng"), std::string::npos) << words;
        EXPECT_EQ(e.description().find("Wr0ng"), std::string::npos) << e.description();
    }
}

// Another session adds a column: a connection that read the table's columns before sees it, with
// its size, and writes it. Another session widens a text: the next transaction that writes takes
// the new size.
TEST_F(SqlServerThroughODBC, ColumnsChangedByAnotherSessionAreReadAgain) {
    auto c = open();
    addRow(*c, 8001);
    auto other = db::Connection::openFile((folder / "server.db").string());
    other->execute("ALTER TABLE docDocumentCFD ADD COLUMN Notes NVARCHAR(20)");

    auto rs = c->openRecordset("SELECT * FROM docDocumentCFD", db::CursorKind::Keyset, db::LockKind::Optimistic);
    ASSERT_TRUE(rs->fieldIndex("Notes"));
    EXPECT_EQ(rs->field(*rs->fieldIndex("Notes")).definedSize, 20);
    rs->setValue("Notes", "nueva");
    rs->update();
    EXPECT_EQ(other->scalar("SELECT Notes FROM docDocumentCFD"), Variant("nueva"));

    const auto noteSize = [&] {
        db::Transaction t(*c);
        auto notes = c->openRecordset("SELECT * FROM Notes", db::CursorKind::Keyset, db::LockKind::Optimistic);
        return notes->field(*notes->fieldIndex("Body")).definedSize;
    };
    other->execute("CREATE TABLE Notes (NoteID INTEGER PRIMARY KEY AUTOINCREMENT, Body NVARCHAR(5))");
    EXPECT_EQ(noteSize(), 5);
    // SQLite widens a column by making the table again.
    other->executeScript("ALTER TABLE Notes RENAME TO OldNotes; CREATE TABLE Notes (NoteID INTEGER PRIMARY KEY "
                         "AUTOINCREMENT, Body NVARCHAR(40)); DROP TABLE OldNotes;");
    EXPECT_EQ(noteSize(), 40);
}

// The engine gives a new row its identity and refuses any update of that column, even to its own
// value: the new row's writes leave the key alone, and the row is read back under the key given.
TEST_F(SqlServerThroughODBC, ANewRowKeepsTheIdentityItsInsertGave) {
    auto c = open();
    sent();
    auto rs = c->openRecordset("SELECT * FROM docDocumentCFD WHERE DocumentCFDID = 0", db::CursorKind::Keyset,
                               db::LockKind::Optimistic);
    rs->addNew();
    rs->setValue("BusinessEntityID", 7);
    rs->setValue("DocumentID", 8001);
    rs->update();
    const Variant key = rs->value("DocumentCFDID");
    EXPECT_EQ(c->scalar("SELECT DocumentID FROM docDocumentCFD WHERE DocumentCFDID = ?", {key}).toLong(), 8001);
    for (const std::string& text : sent())
        if (text.starts_with("UPDATE"))
            EXPECT_EQ(text.substr(0, text.find(" WHERE ")).find("\"DocumentCFDID\""), std::string::npos) << text;
}

// What the engine refuses, the tests' driver refuses with the engine's numbers and texts; a
// test through it proves the statements the layer writes are ones SQL Server takes.
TEST_F(SqlServerThroughODBC, TheDriverRefusesWhatTheEngineRefuses) {
    auto c = open();
    db::Connection::openFile((folder / "server.db").string())
        ->execute("CREATE TRIGGER docDocumentCFDItem_Audit AFTER INSERT ON docDocumentCFDItem BEGIN SELECT 1; END");
    struct Case {
        const char* sql;
        std::vector<Variant> params;
        const char* answer;
    };
    const Case cases[] = {
        {"INSERT INTO docDocumentCFD (DocumentID, CFDFileXML) VALUES (1, ?)", {Variant::null()},
         "Implicit conversion from data type varchar to varbinary(max) is not allowed. Use the CONVERT function to run "
         "this query."},
        {"UPDATE docDocumentCFD SET CFDFilePDF = ? WHERE DocumentID = 1", {Variant("%PDF")},
         "Implicit conversion from data type nvarchar to varbinary(max) is not allowed."},
        {"INSERT INTO docDocumentCFD (DocumentCFDID, DocumentID) VALUES (5, 1)", {},
         "Cannot insert explicit value for identity column in table 'docDocumentCFD' when IDENTITY_INSERT is set to "
         "OFF."},
        {"INSERT INTO docDocumentCFDItem (DocumentCFDID) OUTPUT INSERTED.DocumentCFDItemID VALUES (1)", {},
         "The target table 'dbo.docDocumentCFDItem' of the DML statement cannot have any enabled triggers if the "
         "statement contains an OUTPUT clause without INTO clause."},
        {"SELECT count(*) FROM docdocumentcfd", {}, "Invalid object name 'docdocumentcfd'."},
        {"SELECT COUNT(*) FROM information_schema.tables", {}, "Invalid object name 'information_schema'."},
        {"UPDATE docDocumentCFD SET cfdStatusID = 2", {}, "Invalid column name 'cfdStatusID'."},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.sql);
        try {
            c->execute(k.sql, k.params);
            ADD_FAILURE() << "taken";
        } catch (const automation::AutomationError& e) {
            EXPECT_NE(e.description().find(k.answer), std::string::npos) << e.description();
        }
    }
    EXPECT_EQ(rows(*c), 0);
    // What the engine takes: a binary value into a binary column, the key read back through a table
    // of the batch beside a trigger.
    c->execute("INSERT INTO docDocumentCFD (DocumentID, CFDFileXML) VALUES (1, ?)",
               {Variant(automation::Bytes{'<', 'x', '/', '>'})});
    EXPECT_EQ(rows(*c), 1);
}

// A new row's first save writes every column it shows, the files nobody set among them: each
// parameter goes as its column's type, a Null file as binary. Its key comes back through a table
// of the batch, which the engine takes on a table with a trigger, as the server's may have.
TEST_F(SqlServerThroughODBC, ANewRowWithItsFilesUnsetIsStoredBesideATrigger) {
    auto c = open();
    db::Connection::openFile((folder / "server.db").string())
        ->execute("CREATE TRIGGER docDocumentCFD_Audit AFTER UPDATE ON docDocumentCFD BEGIN SELECT 1; END");
    sent();
    addRow(*c, 8001);
    auto rs = c->openRecordset("SELECT * FROM docDocumentCFD WHERE DocumentID = 8001", db::CursorKind::Keyset,
                               db::LockKind::Optimistic);
    ASSERT_FALSE(rs->eof());
    EXPECT_TRUE(rs->value("CFDFileXML").isNull());
    EXPECT_EQ(rs->value("TotalLetter"), Variant("(CIEN PESOS 00/100 M.N.)"));
    const auto texts = sent();
    const auto insert = std::find_if(texts.begin(), texts.end(), [](const std::string& t) { return t.find("INSERT") != std::string::npos; });
    ASSERT_NE(insert, texts.end());
    EXPECT_EQ(*insert, "DECLARE @acc_key TABLE (k bigint); INSERT INTO \"docDocumentCFD\" OUTPUT "
                       "INSERTED.\"DocumentCFDID\" INTO @acc_key DEFAULT VALUES; SELECT k FROM @acc_key");
    // A file set later goes as bytes, and comes back as written.
    rs->setValue("CFDFileXML", Variant(automation::Bytes{'<', 'x', '/', '>'}));
    rs->update();
    EXPECT_EQ(c->scalar("SELECT CFDFileXML FROM docDocumentCFD WHERE DocumentID = 8001"),
              Variant(automation::Bytes{'<', 'x', '/', '>'}));
}

// Triggers of the table that give their own results first, as a trigger without SET NOCOUNT ON
// does on SQL Server: a count of a statement that changes no row, then a row holding another
// row's key. The new row's key is the one its insert gave, a save counts the rows it changed
// itself, and the other row is left alone.
TEST_F(SqlServerThroughODBC, ATriggersOwnResultsStandNeitherForANewRowsKeyNorForAStatementsCount) {
    auto c = open();
    addRow(*c, 8001);
    const auto sqlite = db::Connection::openFile((folder / "server.db").string());
    for (const char* event : {"INSERT", "UPDATE", "DELETE"})
        sqlite->execute(std::string("CREATE TRIGGER docDocumentCFD_") + event + " AFTER " + event +
                        " ON docDocumentCFD BEGIN UPDATE engParameter SET \"Value\" = 'x' WHERE \"Key\" = 'ninguna'; "
                        "SELECT 1; SELECT 'texto'; END");
    addRow(*c, 8002);
    EXPECT_EQ(c->scalar("SELECT DocumentCFDID FROM docDocumentCFD WHERE DocumentID = 8002").toLong(), 2);
    EXPECT_EQ(c->scalar("SELECT DocumentID FROM docDocumentCFD WHERE DocumentCFDID = 1").toLong(), 8001);
    EXPECT_EQ(c->scalar("SELECT TotalLetter FROM docDocumentCFD WHERE DocumentCFDID = 1"),
              Variant("(CIEN PESOS 00/100 M.N.)"));
    EXPECT_EQ(rows(*c), 2);
    EXPECT_EQ(c->execute("UPDATE docDocumentCFD SET CFDStatusID = 2 WHERE DocumentID = ?", {Variant(8002)}), 1);
    EXPECT_EQ(c->execute("UPDATE docDocumentCFD SET CFDStatusID = 2 WHERE DocumentID = 9999"), 0);
    EXPECT_EQ(c->execute("DELETE FROM docDocumentCFD WHERE DocumentID = 8002"), 1);
    EXPECT_EQ(rows(*c), 1);
}

// The server's data file (1105), the disk it grows on (1101) or its transaction log (9002) is
// full: a write is refused as a full disk, in the clerk's words, as PostgreSQL's full disk is.
TEST_F(SqlServerThroughODBC, AFullDataFileOrLogIsAFullDisk) {
    for (const int number : {1105, 1101, 9002}) {
        SCOPED_TRACE(number);
        db::ConnectionDescription d;
        d.dataSource = fake_sqlserver::connectionText(
            {(folder / "server.db").string(), (folder / "sent.log").string(), 0, number});
        auto c = db::Connection::open(d);
        try {
            addRow(*c, 8001);
            ADD_FAILURE() << "the row was written";
        } catch (const automation::AutomationError& e) {
            EXPECT_EQ(e.number(), db::errors::DiskFull);
            EXPECT_EQ(automation::clerkWords(e), "El disco está lleno; libere espacio y vuelva a intentar.");
        }
        EXPECT_EQ(rows(*c), 0);
    }
}

// A new row lost with the transaction it was added in is written again under its key when it is
// saved: the engine takes the key's value only while IDENTITY_INSERT is on, for that insert alone.
TEST_F(SqlServerThroughODBC, ANewRowLostWithItsTransactionIsWrittenAgainUnderItsKey) {
    auto c = open();
    auto rs = c->openRecordset("SELECT * FROM docDocumentCFD WHERE DocumentCFDID = 0", db::CursorKind::Keyset,
                               db::LockKind::Optimistic);
    c->beginTrans();
    rs->addNew();
    const Variant key = rs->value("DocumentCFDID");
    c->rollbackTrans();
    EXPECT_EQ(rows(*c), 0);
    sent();
    rs->setValue("DocumentID", 8001);
    rs->update();
    EXPECT_EQ(c->scalar("SELECT DocumentID FROM docDocumentCFD WHERE DocumentCFDID = ?", {key}).toLong(), 8001);
    const auto texts = sent();
    const auto on = std::find(texts.begin(), texts.end(), "SET IDENTITY_INSERT \"docDocumentCFD\" ON");
    ASSERT_NE(on, texts.end());
    ASSERT_LT(on + 2, texts.end());
    EXPECT_TRUE(on[1].starts_with("INSERT INTO \"docDocumentCFD\" (")) << on[1];
    EXPECT_EQ(on[2], "SET IDENTITY_INSERT \"docDocumentCFD\" OFF");
}

// The values go in the insert's own statement, each bound as its column's type (the engine takes
// no character parameter, a Null one included, into a binary column).
TEST_F(SqlServerThroughODBC, NewRowIsInsertedWithTheValuesItIsAddedWith) {
    auto c = open();
    sent();
    db_test::newRowIsInsertedWithTheValuesItIsAddedWith(*c);
    const auto texts = sent();
    EXPECT_NE(std::find_if(texts.begin(), texts.end(),
                           [](const std::string& text) {
                               return text.find("INSERT INTO \"docDocumentCFD\" (\"BusinessEntityID\", "
                                                "\"DocumentTypeID\", \"DocumentID\", \"CFDFilePDF\") OUTPUT") !=
                                      std::string::npos;
                           }),
              texts.end());
}

// A table without a one-column integer key cannot be written through a recordset: the clerk is
// told so, naming the table.
TEST_F(SqlServerThroughODBC, ATableWithoutARowKeyIsNamedInTheClerksWords) {
    auto c = open();
    auto rs = c->openRecordset("SELECT * FROM engParameter", db::CursorKind::Keyset, db::LockKind::Optimistic);
    try {
        rs->addNew();
        ADD_FAILURE() << "a row was added";
    } catch (const automation::AutomationError& e) {
        EXPECT_EQ(e.number(), db::errors::NotUpdatable);
        EXPECT_EQ(automation::clerkWords(e),
                  "No se puede guardar en la tabla «engParameter» de la base de datos: no tiene una clave de una sola "
                  "columna de números enteros que identifique sus filas. Avise al administrador de la base de datos.");
    }
}

// The script a desk makes its SQL Server's tables with has the tables, the columns in their order,
// their kinds and text limits of the server the tests run against.
TEST_F(SqlServerThroughODBC, TheServersScriptForSqlServerHasTheTestsServerTables) {
    std::ifstream in(std::string(ADDIN_SOURCE_DIR) + "/tests/fixtures/schema/cfd_server_sqlserver.sql");
    ASSERT_TRUE(in);
    const std::string script((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto sqlite = db::Connection::openFile((folder / "server.db").string());
    const auto kind = [](const std::string& declared) {
        const db::FieldType t = db::fieldTypeFromDeclaration(declared);
        return t == db::FieldType::Memo ? db::FieldType::Text : t;
    };
    const std::regex table(R"(CREATE TABLE dbo\.(\w+) \(\n([^;]*)\n\);)");
    const std::regex column(R"(^\s*\[?(\w+)\]?\s+(\w+(\(\w+\))?))");
    std::size_t tables = 0;
    for (auto t = std::sregex_iterator(script.begin(), script.end(), table); t != std::sregex_iterator(); ++t) {
        const std::string name = (*t)[1];
        SCOPED_TRACE(name);
        ++tables;
        auto expected = sqlite->openRecordset("SELECT name, type FROM pragma_table_info('" + name + "')",
                                              db::CursorKind::ForwardOnly, db::LockKind::ReadOnly);
        std::istringstream lines((*t)[2].str());
        for (std::string line; std::getline(lines, line); expected->moveNext()) {
            std::smatch m;
            ASSERT_TRUE(std::regex_search(line, m, column)) << line;
            ASSERT_FALSE(expected->eof()) << "an extra column: " << line;
            EXPECT_EQ(m[1].str(), expected->value("name").toText());
            const std::string declared = expected->value("type").toText();
            EXPECT_EQ(kind(m[2]), kind(declared)) << line;
            EXPECT_EQ(db::textSizeFromDeclaration(m[2].str()), db::textSizeFromDeclaration(declared)) << line;
        }
        EXPECT_TRUE(expected->eof()) << "a column missing after " << (*t)[0].str().substr(0, 40);
    }
    EXPECT_EQ(tables, 4u);
    EXPECT_EQ(sqlite->scalar("SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite%'").toLong(),
              4);
}

}  // namespace
