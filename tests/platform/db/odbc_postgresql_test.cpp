// The server engine behind the connection, reached through ODBC, against the throwaway
// PostgreSQL cluster that the CTest fixture starts: values, updatable sets, transactions, the
// Access dialect translated for the engine, errors, and two hosts writing at once.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/automation/clerk_words.h"
#include "platform/automation/error.h"
#include "platform/db/connection.h"
#include "platform/db/errors.h"
#include "platform/runtime/date.h"
#include "tests/platform/db/new_row_values.h"
#include "tests/platform/db/variant_print.h"
#include "tests/support/postgresql/cluster.h"

namespace {

using automation::Bytes;
using automation::Variant;

class PostgreSQLThroughODBC : public ::testing::Test {
protected:
    void SetUp() override {
        SKIP_WITHOUT_POSTGRESQL();
        server = std::make_unique<pgtest::ServerDatabase>();
    }
    db::Connection& conn() { return server->conn(); }
    std::shared_ptr<db::Connection> another() {
        return db::Connection::open(db::ConnectionDescription::parse(server->connectionText()));
    }
    db::RecordsetRef headers(db::Connection& c, const std::string& where = "DocumentCFDID = 0") {
        return c.openRecordset("SELECT * FROM docDocumentCFD WHERE " + where, db::CursorKind::Keyset,
                               db::LockKind::Optimistic);
    }
    long count(const std::string& sql, const std::vector<Variant>& params = {}) {
        return conn().scalar(sql, params).toLong();
    }
    std::unique_ptr<pgtest::ServerDatabase> server;
};

TEST_F(PostgreSQLThroughODBC, ValuesOfEveryKindGoAndComeBackUnchanged) {
    std::string longText;
    for (int i = 0; i < 900; ++i) longText += "línea ñ € 12 ";
    Bytes file(20000);
    for (std::size_t i = 0; i < file.size(); ++i) file[i] = static_cast<std::uint8_t>(i * 7);
    const runtime::Date when = runtime::fromCivil(2026, 12, 5, 10, 0, 7);
    const struct {
        const char* column;
        Variant written;
        Variant read;  // as the column gives it back
    } cases[] = {
        {"TotalLetter", Variant("(CIENTO DIECISÉIS PESOS 00/100 M.N.) ✓"), Variant("(CIENTO DIECISÉIS PESOS 00/100 M.N.) ✓")},
        {"Header", Variant(longText), Variant(longText)},
        {"DocumentID", Variant(std::int32_t{123456}), Variant(std::int32_t{123456})},
        {"DocumentTypeID", Variant(std::int16_t{7}), Variant(std::int16_t{7})},
        {"CFDStatusID", Variant(-2.0), Variant(std::int16_t{-2})},
        {"Total", Variant(1234.5678), Variant(1234.5678)},
        {"DateDocument", Variant(when), Variant(when)},
        {"CFDFileXML", Variant(file), Variant(file)},
        {"CFDFilePDF", Variant(Bytes{}), Variant(Bytes{})},
        {"CFDSerial", Variant::null(), Variant::null()},
        {"CFDOnTest", Variant(std::int16_t{1}), Variant(std::int16_t{1})},
    };
    auto rs = headers(conn());
    rs->addNew();
    for (const auto& c : cases) rs->setValue(c.column, c.written);
    rs->update();
    const Variant id = rs->value("DocumentCFDID");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.column);
        EXPECT_EQ(rs->value(c.column), c.read);  // read back after Update
        EXPECT_EQ(conn().scalar(std::string("SELECT ") + c.column + " FROM docDocumentCFD WHERE DocumentCFDID = ?", {id}),
                  c.read);
        // The same value as a bound parameter.
        conn().execute(std::string("UPDATE docDocumentCFD SET ") + c.column + " = ? WHERE DocumentCFDID = ?",
                       {c.written, id});
        EXPECT_EQ(headers(conn(), "DocumentCFDID = " + id.toText())->value(c.column), c.read);
    }
}

TEST_F(PostgreSQLThroughODBC, NewRowKeyIsKnownBeforeUpdateAndAbandonedEditsLeaveNothing) {
    auto head = headers(conn());
    head->addNew();
    const Variant key = head->value("DocumentCFDID");
    ASSERT_FALSE(key.isNull());
    // The lines refer to the new key and are saved first.
    auto items = conn().openRecordset("SELECT * FROM docDocumentCFDItem WHERE DocumentCFDID = " + key.toText(),
                                      db::CursorKind::Keyset, db::LockKind::Optimistic);
    for (const char* description : {"Tornillo", "Servicio"}) {
        items->addNew();
        items->setValue("DocumentCFDID", key);
        items->setValue("Description", description);
        items->update();
    }
    head->setValue("DocumentID", 8001);
    head->update();
    EXPECT_EQ(count("SELECT count(*) FROM docDocumentCFDItem WHERE DocumentCFDID = ?", {key}), 2);
    EXPECT_EQ(head->value("DocumentID"), Variant(std::int32_t{8001}));

    // Abandoned: by CancelUpdate, by a move, by closing.
    const std::vector<std::pair<const char*, std::function<void(db::Recordset&)>>> abandon = {
        {"CancelUpdate", [](db::Recordset& r) { r.cancelUpdate(); }},
        {"MoveFirst", [](db::Recordset& r) { r.moveFirst(); }},
        {"Close", [](db::Recordset& r) { r.close(); }},
    };
    for (const auto& [how, act] : abandon) {
        SCOPED_TRACE(how);
        auto rs = headers(conn(), "DocumentID = 8001");
        rs->addNew();
        rs->setValue("DocumentID", 8001);
        act(*rs);
        EXPECT_EQ(count("SELECT count(*) FROM docDocumentCFD"), 1);
    }

    // An existing row: edited, then deleted.
    auto rs = headers(conn(), "DocumentID = 8001");
    ASSERT_EQ(rs->recordCount(), 1);
    rs->setValue("CFDStatusID", std::int16_t{2});
    rs->update();
    EXPECT_EQ(count("SELECT CFDStatusID FROM docDocumentCFD WHERE DocumentID = 8001"), 2);
    rs->deleteCurrent();
    EXPECT_EQ(count("SELECT count(*) FROM docDocumentCFD"), 0);
    // A table without a key of its own can be read, not written through a set.
    auto settings = conn().openRecordset("SELECT * FROM orgBusinessEntity", db::CursorKind::Keyset,
                                         db::LockKind::Optimistic);
    EXPECT_TRUE(settings->updatable());  // its key is an integer given by the host
    auto parameters = conn().openRecordset("SELECT * FROM engParameter", db::CursorKind::Keyset, db::LockKind::Optimistic);
    EXPECT_FALSE(parameters->updatable());
}

TEST_F(PostgreSQLThroughODBC, NewRowIsInsertedWithTheValuesItIsAddedWith) {
    db_test::newRowIsInsertedWithTheValuesItIsAddedWith(conn());
}

TEST_F(PostgreSQLThroughODBC, TransactionsCommitRollBackAndNest) {
    auto insert = [&](int id) { conn().execute("INSERT INTO docDocumentCFD (DocumentID) VALUES (?)", {Variant(id)}); };
    EXPECT_EQ(conn().beginTrans(), 1);
    insert(1);
    EXPECT_EQ(conn().beginTrans(), 2);
    insert(2);
    conn().rollbackTrans();  // the inner level only
    conn().beginTrans();
    insert(3);
    conn().commitTrans();
    conn().commitTrans();
    EXPECT_EQ(count("SELECT count(*) FROM docDocumentCFD"), 2);
    EXPECT_EQ(count("SELECT sum(DocumentID) FROM docDocumentCFD"), 4);
    {
        db::Transaction abandoned(conn());
        insert(5);
    }
    EXPECT_EQ(count("SELECT count(*) FROM docDocumentCFD"), 2);
    EXPECT_EQ(conn().transactionLevel(), 0);
    EXPECT_THROW(conn().commitTrans(), automation::AutomationError);
    // A failed statement inside a transaction leaves it to be rolled back, and the connection usable.
    conn().beginTrans();
    insert(6);
    EXPECT_THROW(conn().execute("INSERT INTO docDocumentCFD (NoSuchColumn) VALUES (1)"), automation::AutomationError);
    conn().rollbackTrans();
    EXPECT_EQ(count("SELECT count(*) FROM docDocumentCFD"), 2);
    // As on the embedded engine, the failed statement alone is undone: the transaction goes on.
    conn().beginTrans();
    insert(7);
    EXPECT_THROW(conn().execute("INSERT INTO docDocumentCFD (NoSuchColumn) VALUES (1)"), automation::AutomationError);
    insert(8);
    conn().commitTrans();
    EXPECT_EQ(count("SELECT count(*) FROM docDocumentCFD WHERE DocumentID IN (7, 8)"), 2);
}

// As on the embedded engine, a transaction waits at its start for the one that holds the write
// lock, and then reads what that one committed. A statement outside any transaction is not
// held up: the server locks only the rows it writes.
TEST_F(PostgreSQLThroughODBC, AWriteLockedTransactionWaitsForTheOneHoldingTheLock) {
    auto first = another(), second = another(), third = another();
    std::atomic<bool> secondBegun{false};
    long seenBySecond = -1;
    {
        db::Transaction held(*first);
        std::thread other([&] {
            db::Transaction waiting(*second);
            secondBegun = true;
            seenBySecond = second->scalar("SELECT count(*) FROM docDocumentCFD").toLong();
            waiting.commit();
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_FALSE(secondBegun);
        third->execute("INSERT INTO docDocumentCFD (DocumentID) VALUES (2)");
        first->execute("INSERT INTO docDocumentCFD (DocumentID) VALUES (1)");
        held.commit();
        other.join();
    }
    EXPECT_EQ(seenBySecond, 2);
    // Rolled back, it frees the lock as well.
    {
        db::Transaction undone(*first);
    }
    db::Transaction next(*second);
    next.commit();
    EXPECT_EQ(first->transactionLevel(), 0);
}

TEST_F(PostgreSQLThroughODBC, AccessDialectIsTranslatedForTheEngine) {
    conn().execute("INSERT INTO docDocumentCFD (BusinessEntityID, DocumentID, DocumentTypeID, CFDSerial, CFDFolio, "
                   "DateDocument, CFDOnTest) VALUES (7, 8001, 5, 'A', 205, #12/5/2026 10:00#, True)");
    conn().execute("INSERT INTO docDocumentCFD (BusinessEntityID, DocumentID, DocumentTypeID) VALUES (7, 8002, 5)");
    const struct {
        const char* access;
        Variant expected;
    } cases[] = {
        {"SELECT Value FROM engParameter WHERE [Key] = 'CFDForceProcess'", Variant("0")},
        {"SELECT [Value] FROM [engParameter] WHERE [Key] = \"CFDForceProcess\"", Variant("0")},
        {"SELECT count(*) FROM engParameter WHERE [Key] Like 'cfdforce%'", Variant(std::int32_t{1})},
        {"SELECT TOP 1 DocumentID FROM docDocumentCFD ORDER BY DocumentID DESC", Variant(std::int32_t{8002})},
        {"SELECT count(*) FROM docDocumentCFD WHERE DateDocument = #2026-12-05 10:00:00#", Variant(std::int32_t{1})},
        {"SELECT CFDSerial & '-' & CFDFolio FROM docDocumentCFD WHERE DocumentID = 8001", Variant("A-205")},
        {"SELECT Nz(CFDSerial, 'sin serie') FROM docDocumentCFD WHERE DocumentID = 8002", Variant("sin serie")},
        {"SELECT UCase(CFDSerial) & LCase('X') FROM docDocumentCFD WHERE DocumentID = 8001", Variant("Ax")},
        {"SELECT 7 / 2", Variant(3.5)},
        {"SELECT DocumentID Mod 2 FROM docDocumentCFD WHERE DocumentID = 8001", Variant(std::int32_t{1})},
        {"SELECT count(*) FROM docDocumentCFD WHERE CFDOnTest = True", Variant(std::int32_t{1})},
        {"SELECT count(*) FROM (SELECT TOP 1 * FROM docDocumentCFD ORDER BY DocumentID) AS t", Variant(std::int32_t{1})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.access);
        EXPECT_EQ(automation::looseEquals(conn().scalar(c.access), c.expected), true)
            << automation::describe(conn().scalar(c.access));
    }
    EXPECT_EQ(conn().execute("UPDATE engParameter SET Value = 1 WHERE [Key] = 'CFDForceProcess'"), 1);
    EXPECT_EQ(conn().execute("DELETE * FROM docDocumentCFD WHERE DocumentID = 8002"), 1);
    EXPECT_TRUE(conn().hasTable("DOCDOCUMENTCFD"));
    EXPECT_FALSE(conn().hasTable("tvInvoices"));
}

TEST_F(PostgreSQLThroughODBC, EngineErrorsCarryTheEngineMessageAndOneStatementRunsAtATime) {
    try {
        conn().openRecordset("SELECT Missing FROM docDocumentCFD");
        FAIL();
    } catch (const automation::AutomationError& e) {
        // A column the database lacks is raised as such; the engine's message stays the description.
        EXPECT_EQ(e.number(), db::errors::MissingColumn);
        EXPECT_NE(e.description().find("missing"), std::string::npos) << e.description();
    }
    EXPECT_THROW(conn().execute("DELETE FROM docDocumentCFDItem; DROP TABLE docDocumentCFDItem"),
                 automation::AutomationError);
    EXPECT_TRUE(conn().hasTable("docDocumentCFDItem"));
    conn().close();
    EXPECT_THROW(conn().execute("SELECT 1"), automation::AutomationError);
}

// A refused password is told as a refused login (check the user and the password), never as a
// server out of reach.
TEST_F(PostgreSQLThroughODBC, APasswordIsNeverInAnErrorTextNorInTheDataSource) {
    const pgtest::Cluster& cluster = pgtest::cluster();
    EXPECT_EQ(conn().dataSource().find(cluster.password), std::string::npos);
    EXPECT_NE(conn().dataSource().find(server->name()), std::string::npos);
    const std::string wrong = "Wr0ng-" + cluster.password;
    db::ConnectionDescription profile;
    profile.dataSource = cluster.serverText();
    profile.initialCatalog = server->name();
    profile.userId = cluster.user;
    for (const std::string& password : {wrong, std::string("Pwd=" + cluster.user)}) {
        profile.password = password;
        try {
            db::Connection::open(profile);
            FAIL() << "a wrong password was accepted";
        } catch (const automation::AutomationError& e) {
            EXPECT_EQ(e.description().find(password), std::string::npos) << e.description();
            EXPECT_NE(e.description().find("Could not open the database"), std::string::npos) << e.description();
            EXPECT_EQ(e.number(), db::errors::LoginRefused) << e.description();
            const std::string words = automation::clerkWords(e);
            EXPECT_NE(words.find("no aceptó el usuario ni la contraseña"), std::string::npos) << words;
            EXPECT_EQ(words.find(password), std::string::npos) << words;
        }
    }
}

// Another session widens a text and adds a column: this connection, which read the table's columns
// before, takes the new size and writes the new column in its next transaction.
TEST_F(PostgreSQLThroughODBC, ColumnsChangedByAnotherSessionAreReadAgain) {
    const auto serialSize = [&] {
        db::Transaction t(conn());
        const auto rs = headers(conn());
        return rs->field(*rs->fieldIndex("CFDSerial")).definedSize;
    };
    EXPECT_EQ(serialSize(), 20);
    auto other = another();
    other->execute("ALTER TABLE docDocumentCFD ALTER COLUMN CFDSerial TYPE varchar(40)");
    other->execute("ALTER TABLE docDocumentCFD ADD COLUMN Notes varchar(20)");
    EXPECT_EQ(serialSize(), 40);

    auto rs = headers(conn());
    rs->addNew();
    rs->setValue("Notes", "nueva");
    rs->setValue("CFDSerial", std::string(30, 'A'));
    rs->update();
    EXPECT_EQ(other->scalar("SELECT Notes FROM docDocumentCFD WHERE DocumentCFDID = ?", {rs->value("DocumentCFDID")}),
              Variant("nueva"));
}

// Two hosts upload at the same time: each upload is one transaction on the server, its lines go
// under its own new row, and neither sees or overwrites the other's rows.
// Three hosts upload at once, each in a thread of its own: every upload waits for the write
// lock at its start, so they follow one another; until one commits the others do not see it,
// each keeps its own rows, and the one that fails half-way leaves nothing.
TEST_F(PostgreSQLThroughODBC, TwoHostsUploadingAtOnceKeepTheirOwnRows) {
    auto hostA = another(), hostB = another(), hostC = another(), watcher = another();
    std::mutex watching;
    auto upload = [&](db::Connection& c, int company, int lines, bool failsHalfWay) {
        db::Transaction transaction(c);
        auto head = headers(c, "BusinessEntityID = " + std::to_string(company) + " AND DocumentID = 8001");
        head->addNew();
        head->setValue("BusinessEntityID", company);
        head->setValue("DocumentID", 8001);
        head->setValue("DocumentTypeID", std::int16_t{5});
        const Variant key = head->value("DocumentCFDID");
        auto items = c.openRecordset("SELECT * FROM docDocumentCFDItem WHERE DocumentCFDID = " + key.toText(),
                                     db::CursorKind::Keyset, db::LockKind::Optimistic);
        for (int n = 1; n <= lines; ++n) {
            items->addNew();
            items->setValue("DocumentCFDID", key);
            items->setValue("Description", "empresa " + std::to_string(company) + " línea " + std::to_string(n));
            items->update();
        }
        {
            // Until it commits, an upload is not seen by the others nor by the issuing process.
            std::lock_guard lock(watching);
            EXPECT_EQ(watcher->scalar("SELECT count(*) FROM docDocumentCFDItem WHERE DocumentCFDID = ?", {key}).toLong(),
                      0);
        }
        if (failsHalfWay) {
            items->close();
            transaction.rollback();
            return;
        }
        head->update();
        transaction.commit();
    };
    std::thread a([&] { upload(*hostA, 10, 2, false); });
    std::thread b([&] { upload(*hostB, 20, 3, false); });
    std::thread c([&] { upload(*hostC, 30, 1, true); });
    a.join();
    b.join();
    c.join();

    EXPECT_EQ(count("SELECT count(*) FROM docDocumentCFD"), 2);
    for (const auto& [company, lines] : {std::pair{10, 2}, std::pair{20, 3}}) {
        SCOPED_TRACE(company);
        const Variant key = conn().scalar("SELECT DocumentCFDID FROM docDocumentCFD WHERE BusinessEntityID = ?",
                                          {Variant(company)});
        EXPECT_EQ(count("SELECT count(*) FROM docDocumentCFDItem WHERE DocumentCFDID = ?", {key}), lines);
        EXPECT_EQ(count("SELECT count(*) FROM docDocumentCFDItem WHERE DocumentCFDID = ? AND Description LIKE ?",
                        {key, Variant("empresa " + std::to_string(company) + " %")}),
                  lines);
    }
    EXPECT_EQ(count("SELECT count(*) FROM docDocumentCFDItem"), 5);
}

// Two hosts of one company upload one document at once: the second waits at its start for the
// first's commit and then finds the first one's row, so the document has one row.
TEST_F(PostgreSQLThroughODBC, TwoHostsOfOneCompanyUploadingOneDocumentAtOnceLeaveOneRow) {
    auto hostA = another(), hostB = another();
    const std::string document = "BusinessEntityID = 7 AND DocumentTypeID = 5 AND DocumentID = 8001";
    std::atomic<int> added{0};
    auto upload = [&](db::Connection& c, const std::string& user) {
        db::Transaction transaction(c);
        auto head = headers(c, document);
        if (head->eof()) {
            head->addNew();
            head->setValue("BusinessEntityID", 7);
            head->setValue("DocumentID", 8001);
            head->setValue("DocumentTypeID", std::int16_t{5});
            ++added;
        }
        head->setValue("UserName", user);
        head->update();
        transaction.commit();
    };
    std::thread a([&] { upload(*hostA, "A"); });
    std::thread b([&] { upload(*hostB, "B"); });
    a.join();
    b.join();

    EXPECT_EQ(added, 1);
    EXPECT_EQ(count("SELECT count(*) FROM docDocumentCFD WHERE " + document), 1);
}

// The server ends the session (a restart, an administrator, an idle time-out): the driver
// learns of it at the next statement, which fails, and from then on the connection says so.
TEST_F(PostgreSQLThroughODBC, SessionTheServerEndedLeavesTheConnectionBroken) {
    auto client = another();
    EXPECT_EQ(client->scalar("SELECT 1").toLong(), 1);
    EXPECT_FALSE(client->isBroken());
    const long backend = client->scalar("SELECT pg_backend_pid()").toLong();
    conn().execute("SELECT pg_terminate_backend(?)", {Variant(static_cast<std::int32_t>(backend))});
    EXPECT_THROW(client->scalar("SELECT 1"), automation::AutomationError);
    EXPECT_TRUE(client->isBroken());
    EXPECT_FALSE(another()->isBroken());
}

// Another session's lock is waited for a bounded time; past it the statement fails as Locked.
TEST_F(PostgreSQLThroughODBC, LockHeldPastTheWaitFailsAsLocked) {
    conn().execute("INSERT INTO engParameter (Key, Value) VALUES ('Lock', '0')");
    auto holder = another(), waiter = another();
    holder->beginTrans();
    holder->execute("UPDATE engParameter SET Value = '1' WHERE Key = 'Lock'");
    waiter->execute("SET lock_timeout = 200");  // the connection's own wait is seconds long
    try {
        waiter->execute("UPDATE engParameter SET Value = '2' WHERE Key = 'Lock'");
        ADD_FAILURE() << "no wait";
    } catch (const automation::AutomationError& e) {
        EXPECT_EQ(e.number(), db::errors::Locked) << e.description();
    }
    holder->rollbackTrans();
    EXPECT_FALSE(waiter->isBroken());
}

// A transaction with a scope (one company's document) holds off the transactions of its scope
// and those of none, never those of other scopes; a transaction of none holds off every other.
// On the holder's own connection a transaction opened inside it, of any scope, is part of it and
// starts at once, and so does the next one once it has ended: an upload never waits for itself.
TEST_F(PostgreSQLThroughODBC, AScopedTransactionHoldsOffItsScopeAndUnscopedOnesOnly) {
    const std::string company8 = "docDocumentCFD/8/5/8001", company7 = "docDocumentCFD/7/5/8001";
    const struct {
        std::string held, asked;
        bool waits;
    } cases[] = {
        {company8, company7, false},
        {company8, "docDocumentCFD/8/5/8002", false},
        {company8, company8, true},
        {company8, "", true},
        {"", company7, true},
        {"", "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("held '" + c.held + "', asked '" + c.asked + "'");
        auto holder = another(), other = another();
        other->execute("SET lock_timeout = 200");  // the connection's own wait is seconds long
        {
            db::Transaction held(*holder, c.held);
            for (const std::string& inner : {std::string(), company7, company8}) {
                db::Transaction nested(*holder, inner);
                holder->execute("INSERT INTO docDocumentCFD (DocumentID) VALUES (1)");
                nested.commit();
            }
            try {
                db::Transaction asked(*other, c.asked);
                asked.commit();
                EXPECT_FALSE(c.waits) << "began beside the held transaction";
            } catch (const automation::AutomationError& e) {
                EXPECT_TRUE(c.waits) << e.description();
                EXPECT_EQ(e.number(), db::errors::Locked) << e.description();
            }
            EXPECT_EQ(other->transactionLevel(), 0);
            held.commit();
        }
        for (const auto& connection : {holder, other}) {
            db::Transaction next(*connection);
            next.commit();
        }
    }
    EXPECT_EQ(count("SELECT count(*) FROM docDocumentCFD"), 3 * 6);
}

TEST_F(PostgreSQLThroughODBC, ShortTextsKnowHowManyCharactersTheirColumnTakes) {
    auto rs = headers(conn());
    const std::pair<const char*, int> expected[] = {{"OfficialName1", 200}, {"Header", 0}, {"Total", 0}, {"CFDFileXML", 0}};
    for (const auto& [name, size] : expected) EXPECT_EQ(rs->field(*rs->fieldIndex(name)).definedSize, size) << name;
}

}  // namespace
