// Connections: transactions, the types as the components read them, binary columns, names from
// data, connection descriptions, and the DAO view over a file.
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>
#include <utility>

#include "platform/automation/clerk_words.h"
#include "platform/automation/error.h"
#include "tests/platform/db/new_row_values.h"
#include "tests/platform/db/variant_print.h"
#include "platform/db/connection.h"
#include "platform/db/database.h"
#include "platform/db/core.h"
#include "platform/db/errors.h"
#include "platform/db/names.h"
#include "platform/runtime/date.h"

namespace {

using automation::Variant;
using automation::VarType;
using db::CursorKind;
using db::LockKind;

std::shared_ptr<db::Connection> memory() {
    auto c = db::Connection::open(db::ConnectionDescription::parse(":memory:"));
    c->executeScript(R"(
        CREATE TABLE tvBank (BankOperationID INTEGER PRIMARY KEY AUTOINCREMENT, Amount DOUBLE, Deleted BOOLEAN,
            DateOperation DATETIME, Rate CURRENCY, Partiality SMALLINT, VAT SINGLE, Notes LONGTEXT, "Key" TEXT);
        CREATE TABLE docDocumentCFD (DocumentCFDID INTEGER PRIMARY KEY AUTOINCREMENT, BusinessEntityID INTEGER,
            DocumentID INTEGER, DocumentTypeID SMALLINT, TotalLetter TEXT, CFDFileXML BLOB, CFDFilePDF VARBINARY);
    )");
    return c;
}

TEST(Transactions, RollbackUndoesAndNestedLevelsCount) {
    auto c = memory();
    EXPECT_EQ(c->beginTrans(), 1);
    c->execute("INSERT INTO tvBank (Amount) VALUES (1)");
    EXPECT_EQ(c->beginTrans(), 2);
    c->execute("INSERT INTO tvBank (Amount) VALUES (2)");
    c->rollbackTrans();  // the inner level only
    EXPECT_EQ(c->scalar("SELECT Sum(Amount) FROM tvBank"), Variant(1.0));
    c->beginTrans();
    c->execute("INSERT INTO tvBank (Amount) VALUES (4)");
    c->commitTrans();
    c->rollbackTrans();  // the outer level, with what the inner one committed into it
    EXPECT_EQ(c->scalar("SELECT Count(*) FROM tvBank"), Variant(std::int32_t{0}));
    EXPECT_EQ(c->transactionLevel(), 0);
    EXPECT_THROW(c->commitTrans(), automation::AutomationError);
}

TEST(Transactions, DocumentIsWrittenAllOrNothing) {
    auto c = memory();
    {
        db::Transaction t(*c);
        auto rs = c->openRecordset("SELECT * FROM tvBank WHERE BankOperationID is Null", CursorKind::ForwardOnly,
                                   LockKind::Optimistic);
        rs->addNew();
        rs->setValue("Amount", 10);
        rs->update();
        c->execute("INSERT INTO tvBank (Amount) VALUES (20)");
        // no commit: the scope ends as a failure would end it
    }
    EXPECT_EQ(c->scalar("SELECT Count(*) FROM tvBank"), Variant(std::int32_t{0}));
    {
        db::Transaction t(*c);
        c->execute("INSERT INTO tvBank (Amount) VALUES (30)");
        t.commit();
    }
    EXPECT_EQ(c->scalar("SELECT Count(*) FROM tvBank"), Variant(std::int32_t{1}));
}

TEST(Transactions, NewRowInsideARolledBackTransactionIsWrittenAgainOnUpdate) {
    auto c = memory();
    auto rs = c->openRecordset("SELECT * FROM tvBank WHERE BankOperationID is Null", CursorKind::ForwardOnly,
                               LockKind::Optimistic);
    c->beginTrans();
    rs->addNew();
    const Variant key = rs->value("BankOperationID");
    c->rollbackTrans();
    rs->setValue("Amount", 5);
    rs->update();
    EXPECT_EQ(c->scalar("SELECT Amount FROM tvBank WHERE BankOperationID=?", {key}), Variant(5.0));
}

TEST(Transactions, NewRowIsInsertedWithTheValuesItIsAddedWith) {
    db_test::newRowIsInsertedWithTheValuesItIsAddedWith(*memory());
}

TEST(Types, ValuesComeBackAsTheyWereWritten) {
    auto c = memory();
    const runtime::Date when = runtime::fromCivil(2014, 3, 4, 15, 5, 9);
    auto rs = c->openRecordset("SELECT * FROM tvBank", CursorKind::Keyset, LockKind::Optimistic);
    rs->addNew();
    rs->setValue("Deleted", Variant(std::int16_t{-1}));  // Access's True
    rs->setValue("DateOperation", Variant(when));
    rs->setValue("Rate", 19.87676406);
    rs->setValue("Partiality", 2.5);  // rounds half to even, as CInt
    rs->setValue("VAT", Variant(16.0f));
    rs->setValue("Notes", "línea 1\r\nlínea 2");
    rs->update();

    EXPECT_EQ(rs->value("Deleted"), Variant(true));
    EXPECT_EQ(rs->value("DateOperation"), Variant(when));
    EXPECT_EQ(rs->value("Rate"), Variant(19.8768));
    EXPECT_EQ(rs->value("Partiality"), Variant(std::int16_t{2}));
    EXPECT_EQ(rs->value("VAT"), Variant(16.0f));
    EXPECT_EQ(rs->value("Amount").type(), VarType::Null);

    // As stored: 0/1 for Booleans, sortable text for dates.
    EXPECT_EQ(c->scalar("SELECT Deleted + 0 FROM tvBank"), Variant(std::int32_t{1}));
    EXPECT_EQ(c->scalar("SELECT Count(*) FROM tvBank WHERE DateOperation = '2014-03-04 15:05:09'"),
              Variant(std::int32_t{1}));
    EXPECT_EQ(c->scalar("SELECT Count(*) FROM tvBank WHERE DateOperation > #3/4/2014# AND Deleted = True"),
              Variant(std::int32_t{1}));

    // A Date parameter compares with the stored text.
    EXPECT_EQ(c->scalar("SELECT Count(*) FROM tvBank WHERE DateOperation = ?", {Variant(when)}),
              Variant(std::int32_t{1}));
    EXPECT_THROW(rs->setValue("Partiality", "abc"), automation::AutomationError);
    EXPECT_THROW(rs->setValue("Partiality", 40000), automation::AutomationError);

    const auto& fields = rs->fields();
    auto typeOf = [&](const char* name) { return fields[*rs->fieldIndex(name)].type; };
    EXPECT_EQ(typeOf("Deleted"), db::FieldType::Boolean);
    EXPECT_EQ(typeOf("Rate"), db::FieldType::Currency);
    EXPECT_EQ(db::daoTypeCode(typeOf("DateOperation")), 8);
    EXPECT_EQ(db::daoTypeCode(typeOf("Notes")), 12);
    EXPECT_EQ(db::daoTypeCode(typeOf("Partiality")), 3);
}

TEST(Types, BinaryColumnsKeepEveryByte) {
    auto c = memory();
    automation::Bytes pdf{'%', 'P', 'D', 'F', 0, 0xFF, 0x80, '\n'};
    const std::string xml = "<?xml version=\"1.0\"?><cfdi/>";
    auto rs = c->openRecordset("SELECT * FROM docDocumentCFD WHERE DocumentCFDID is Null", CursorKind::Keyset,
                               LockKind::Optimistic);
    rs->addNew();
    rs->setValue("CFDFilePDF", Variant(pdf));
    rs->setValue("CFDFileXML", Variant(automation::Bytes(xml.begin(), xml.end())));
    rs->update();
    auto back = c->openRecordset("SELECT CFDFileXML, CFDFilePDF FROM docDocumentCFD");
    EXPECT_EQ(back->value("CFDFilePDF"), Variant(pdf));
    EXPECT_EQ(back->value("CFDFileXML").toBytes(), automation::Bytes(xml.begin(), xml.end()));
    EXPECT_EQ(back->field(1).type, db::FieldType::Binary);

    c->execute("UPDATE docDocumentCFD SET CFDFilePDF = ?", {Variant(automation::Bytes{})});
    EXPECT_EQ(c->scalar("SELECT CFDFilePDF FROM docDocumentCFD"), Variant(automation::Bytes{}));
}

TEST(Errors, TheEngineMessageIsTheDescription) {
    auto c = memory();
    try {
        c->openRecordset("SELECT 1 FROM tvBank WHERE Amount > > 1");
        FAIL();
    } catch (const automation::AutomationError& e) {
        EXPECT_EQ(e.number(), db::errors::DatabaseError);
        EXPECT_NE(e.description().find("syntax error"), std::string::npos) << e.description();
    }
    // A name the database lacks is raised as such, naming it, with the engine's message kept.
    struct Missing {
        const char* sql;
        int number;
        const char* name;
    };
    for (const Missing& m : {Missing{"SELECT Missing FROM tvBank", db::errors::MissingColumn, "Missing"},
                             Missing{"SELECT * FROM NoSuchTable", db::errors::MissingTable, "NoSuchTable"}}) {
        try {
            c->openRecordset(m.sql);
            ADD_FAILURE() << m.sql;
        } catch (const automation::AutomationError& e) {
            EXPECT_EQ(e.number(), m.number) << m.sql;
            EXPECT_EQ(e.subject(), m.name);
            EXPECT_NE(e.description().find(m.name), std::string::npos) << e.description();
        }
    }
    // A bracketed name that matches no column fails too, instead of reading as a text.
    EXPECT_THROW(c->openRecordset("SELECT TOP 1 [NoSuchColumn] FROM [tvBank]"), automation::AutomationError);
    EXPECT_THROW(c->execute("UPDATE tvBank SET Amount=1 WHERE [NoSuchKey] = 1"), automation::AutomationError);
    EXPECT_THROW(c->execute("DELETE FROM tvBank; DROP TABLE tvBank"), automation::AutomationError);
    EXPECT_TRUE(c->hasTable("TVBANK"));
    EXPECT_THROW(db::Connection::openFile("/nonexistent/host.db"), automation::AutomationError);
    EXPECT_THROW(c->execute("SELECT ?", {}), automation::AutomationError);
    c->close();
    EXPECT_THROW(c->execute("SELECT 1"), automation::AutomationError);
}

TEST(Names, FromDataAreQuotedOrRefused) {
    EXPECT_EQ(db::quoteName("tvInvoices"), "[tvInvoices]");
    EXPECT_EQ(db::quoteName("Date Invoice"), "[Date Invoice]");
    for (const char* bad : {"tv]; DROP TABLE tvInvoices", "a;b", "x]", "", " lead", "a'b", "a\"b", "a.b", "a[b",
                            "trail ", "1abc"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(db::isPlainName(bad));
        try {
            db::quoteName(bad);
            FAIL();
        } catch (const automation::AutomationError& e) {
            EXPECT_EQ(e.number(), db::errors::InvalidName);
        }
    }
}

TEST(Description, ParsesConnectionTexts) {
    const auto d = db::ConnectionDescription::parse(
        "Provider=SQLOLEDB.1;Password=secret;Persist Security Info=False;User ID=cfd;Initial Catalog=CFD;"
        "Data Source=srv01");
    EXPECT_EQ(d.provider, "SQLOLEDB.1");
    EXPECT_EQ(d.dataSource, "srv01");
    EXPECT_EQ(d.initialCatalog, "CFD");
    EXPECT_EQ(d.userId, "cfd");
    EXPECT_EQ(d.password, "secret");
    EXPECT_FALSE(d.isSQLite());
    try {
        db::Connection::open(d);
        FAIL();
    } catch (const automation::AutomationError& e) {
        EXPECT_EQ(e.number(), db::errors::ProviderNotFound);
        EXPECT_EQ(e.description().find("secret"), std::string::npos);
    }
    // A quote left open takes the rest of the text, password included, into the provider.
    try {
        db::Connection::open(db::ConnectionDescription::parse("Provider='SQLOLEDB.1;Password=s3cr3t;Data Source=srv"));
        FAIL();
    } catch (const automation::AutomationError& e) {
        EXPECT_EQ(e.number(), db::errors::ProviderNotFound);
        EXPECT_EQ(e.description().find("s3cr3t"), std::string::npos) << e.description();
    }
    EXPECT_TRUE(db::ConnectionDescription::parse("Provider=SQLite;Data Source=/tmp/x.db").isSQLite());
    EXPECT_EQ(db::ConnectionDescription::parse(" /tmp/x.db ").dataSource, "/tmp/x.db");
    EXPECT_TRUE(
        db::ConnectionDescription::parse("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=\"C:\\a;b.mdb\"").isSQLite());
    EXPECT_EQ(db::ConnectionDescription::parse("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=\"C:\\a;b.mdb\"").dataSource,
              "C:\\a;b.mdb");
}

class FileDatabase : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("db_test_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        path = (dir / "host.db").string();
        auto c = db::Connection::create(path);
        c->executeScript(R"(
            CREATE TABLE tvInvoices (InvoiceID INTEGER PRIMARY KEY AUTOINCREMENT, "Date Invoice" DATETIME,
                Total CURRENCY, Client TEXT);
            INSERT INTO tvInvoices ("Date Invoice", Total, Client) VALUES ('2014-03-04 10:00:00', 116, 'Ana');
            CREATE VIEW "Q-ProFormat Invoice" AS SELECT InvoiceID AS ID, "Date Invoice", Total, Client FROM tvInvoices;
        )");
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::filesystem::path dir;
    std::string path;
};

TEST_F(FileDatabase, TheReportComponentReopensTheHostFile) {
    auto host = db::Connection::openFile(path);
    EXPECT_EQ(host->dataSource(), std::filesystem::absolute(path).string());
    EXPECT_EQ(host->get("DataSource"), Variant(host->dataSource()));

    auto dao = db::Database::open(host->dataSource(), false, false, "MS Access;PWD=secret");
    Variant passed(dao);  // handed to the report component as an object reference
    auto received = std::dynamic_pointer_cast<db::Database>(passed.toObject());
    ASSERT_TRUE(received);
    auto rs = received->openRecordset("SELECT * FROM [Q-ProFormat Invoice] WHERE ID=1");
    EXPECT_EQ(rs->value("Client"), Variant("Ana"));
    EXPECT_EQ(db::daoTypeCode(rs->field(*rs->fieldIndex("Date Invoice")).type), 8);
    EXPECT_EQ(db::daoTypeCode(rs->field(*rs->fieldIndex("Total")).type), 5);

    // A table or saved query by name; a name that is not plain is refused.
    EXPECT_EQ(received->openRecordset("Q-ProFormat Invoice")->recordCount(), 1);
    EXPECT_EQ(received->openRecordset("[tvInvoices]")->recordCount(), 1);
    EXPECT_THROW(received->openRecordset("tvInvoices]; DROP TABLE tvInvoices"), automation::AutomationError);

    // Late-bound, as a component calls it by name.
    Variant byName = automation::callByName(passed, "OpenRecordset", {Variant("tvInvoices")});
    EXPECT_EQ(automation::callByName(byName, "MoveNext", {}), Variant());
    // A connect text that is refused is never echoed: any part of it may be a password.
    for (const char* connect : {"ODBC;DSN=x;PWD=s3cr3t", "PWD=s3cr3t", "s3cr3t;PWD=s3cr3t"}) {
        try {
            db::Database::open(path, false, false, connect);
            ADD_FAILURE() << "accepted";
        } catch (const automation::AutomationError& e) {
            EXPECT_EQ(e.description().find("s3cr3t"), std::string::npos) << e.description();
            EXPECT_EQ(e.number(), db::errors::ProviderNotFound);
        }
    }
}

TEST_F(FileDatabase, AWriterOnTheHostConnectionDoesNotBlockTheReader) {
    auto host = db::Connection::openFile(path);
    auto rs = host->openRecordset("SELECT * FROM tvInvoices WHERE InvoiceID is Null", CursorKind::ForwardOnly,
                                  LockKind::Optimistic);
    rs->addNew();  // pending: the new row is not there for others yet
    auto dao = db::Database::open(path);
    EXPECT_EQ(dao->openRecordset("tvInvoices")->recordCount(), 1);
    rs->setValue("Client", "Bruno");
    rs->update();
    EXPECT_EQ(dao->openRecordset("tvInvoices")->recordCount(), 2);
}

// Two hosts check a document and write it: the one that comes second waits at the start of its
// transaction until the first has committed, and then reads what the first wrote.
TEST_F(FileDatabase, AWriteLockedTransactionWaitsForTheOneHoldingTheLock) {
    auto first = db::Connection::openFile(path);
    auto second = db::Connection::openFile(path);
    std::atomic<bool> secondBegun{false};
    Variant seenBySecond;
    {
        db::Transaction held(*first);
        EXPECT_EQ(first->scalar("SELECT Count(*) FROM tvInvoices"), Variant(std::int32_t{1}));
        std::thread other([&] {
            db::Transaction waiting(*second);
            secondBegun = true;
            seenBySecond = second->scalar("SELECT Count(*) FROM tvInvoices");
            second->execute("INSERT INTO tvInvoices (Client) VALUES ('Carla')");
            waiting.commit();
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_FALSE(secondBegun) << "the lock is taken at the start, not at the first write";
        // Readers are not held up by it.
        EXPECT_EQ(db::Database::open(path)->openRecordset("tvInvoices")->recordCount(), 1);
        // Savepoints and new rows inside it behave as in any transaction.
        first->beginTrans();
        first->execute("INSERT INTO tvInvoices (Client) VALUES ('nadie')");
        first->rollbackTrans();
        auto rs = first->openRecordset("SELECT * FROM tvInvoices WHERE InvoiceID is Null", CursorKind::ForwardOnly,
                                       LockKind::Optimistic);
        rs->addNew();
        rs->setValue("Client", "Bruno");
        rs->update();
        held.commit();
        other.join();
    }
    EXPECT_EQ(seenBySecond, Variant(std::int32_t{2}));
    EXPECT_EQ(first->scalar("SELECT Count(*) FROM tvInvoices"), Variant(std::int32_t{3}));

    // Rolled back, it leaves nothing and frees the lock.
    {
        db::Transaction undone(*first);
        first->execute("DELETE FROM tvInvoices");
    }
    EXPECT_EQ(first->transactionLevel(), 0);
    db::Transaction next(*second);
    EXPECT_EQ(second->scalar("SELECT Count(*) FROM tvInvoices"), Variant(std::int32_t{3}));
}

// Every transaction takes the write lock at its start, whoever begins it (a component, the host
// through BeginTrans, a new row outside any transaction): held past the layer's wait by
// another, it fails before it has done anything, as a busy database naming the database.
TEST_F(FileDatabase, ATransactionHeldPastTheWaitFailsAsABusyDatabaseBeforeItWrites) {
    auto holder = db::Connection::openFile(path);
    auto other = db::Connection::openFile(path);
    db::Transaction held(*holder);
    const auto expectBusy = [&](const char* what, const std::function<void()>& attempt) {
        SCOPED_TRACE(what);
        const auto start = std::chrono::steady_clock::now();
        try {
            attempt();
            ADD_FAILURE() << "the transaction began under another's lock";
        } catch (const automation::AutomationError& e) {
            EXPECT_EQ(e.number(), db::errors::Locked);
            EXPECT_EQ(e.subject(), std::filesystem::absolute(path).lexically_normal().string());
        }
        EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(db::LockWaitMillis - 500));
        EXPECT_EQ(other->transactionLevel(), 0);
    };
    expectBusy("a transaction", [&] { db::Transaction waiting(*other); });
    expectBusy("the host's BeginTrans", [&] {
        std::vector<Variant> none;
        other->call("BeginTrans", none);
    });
    expectBusy("a new row", [&] {
        auto rs = other->openRecordset("SELECT * FROM tvInvoices WHERE InvoiceID is Null", CursorKind::ForwardOnly,
                                       LockKind::Optimistic);
        rs->addNew();
    });
    held.rollback();
    EXPECT_EQ(other->scalar("SELECT Count(*) FROM tvInvoices"), Variant(std::int32_t{1}));
}

// Another process keeps the file locked exclusively past the wait (a desk whose commit spills its
// cache, a copy or backup tool): a connection to it still opens, at once, and its first read of any
// kind waits the layer's one wait and fails as a busy database naming the file, as a transaction
// does. Freed, the file reads again. A file that is no database is refused at the open as before.
TEST_F(FileDatabase, AFileLockedExclusivelyOpensAndItsFirstReadFailsAsABusyDatabase) {
    const std::string source = std::filesystem::absolute(path).lexically_normal().string();
    auto holder = db::Connection::openFile(path);
    holder->executeScript("BEGIN EXCLUSIVE");
    const auto opening = std::chrono::steady_clock::now();
    std::shared_ptr<db::Connection> other;
    ASSERT_NO_THROW(other = db::Connection::openFile(path));
    EXPECT_LT(std::chrono::steady_clock::now() - opening, std::chrono::milliseconds(db::LockWaitMillis / 2));
    const std::pair<const char*, std::function<void()>> reads[] = {
        {"a recordset", [&] { other->openRecordset("SELECT * FROM tvInvoices"); }},
        {"a row reader", [&] { other->readRows("SELECT * FROM tvInvoices")->next(); }},
        {"a saved query", [&] { other->scalar("SELECT Count(*) FROM [Q-ProFormat Invoice]"); }},
        {"the report component's own open", [&] { db::Database::open(path)->openRecordset("tvInvoices"); }},
    };
    for (const auto& [what, read] : reads) {
        SCOPED_TRACE(what);
        const auto start = std::chrono::steady_clock::now();
        try {
            read();
            ADD_FAILURE() << "read under another's exclusive lock";
        } catch (const automation::AutomationError& e) {
            EXPECT_EQ(e.number(), db::errors::Locked) << e.description();
            EXPECT_EQ(e.subject(), source);
            EXPECT_EQ(automation::failureKind(e), automation::FailureKind::DatabaseBusy);
        }
        EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(db::LockWaitMillis - 500));
    }
    holder->executeScript("ROLLBACK");
    EXPECT_EQ(other->scalar("SELECT Count(*) FROM tvInvoices"), Variant(std::int32_t{1}));

    const std::string notADatabase = (dir / "notes.txt").string();
    {
        std::ofstream text(notADatabase);
        text << "Estas son notas, no una base de datos; ocupan más de una página de texto. " << std::string(600, 'x');
    }
    try {
        db::Connection::openFile(notADatabase);
        ADD_FAILURE() << "a text file opened as a database";
    } catch (const automation::AutomationError& e) {
        EXPECT_EQ(e.number(), db::errors::CannotOpen) << e.description();
    }
}

// Another connection keeps a read open (a report walking its rows): a transaction that holds
// the write lock cannot write its commit into the file while it reads. Past the layer's wait the
// commit fails as a database in use by another, not as another's write; rolled back, the
// transaction leaves nothing and frees the lock.
TEST_F(FileDatabase, ACommitHeldUpByAnotherConnectionsReadFailsAsADatabaseInUse) {
    auto writer = db::Connection::openFile(path);
    auto desk = db::Connection::openFile(path);
    auto reading = desk->readRows("SELECT * FROM tvInvoices");
    ASSERT_TRUE(reading->next());
    db::Transaction transaction(*writer);
    writer->execute("INSERT INTO tvInvoices (Client) VALUES ('Bruno')");
    try {
        transaction.commit();
        ADD_FAILURE() << "the commit was written under another's read";
    } catch (const automation::AutomationError& e) {
        EXPECT_EQ(e.number(), db::errors::InUse) << e.description();
        EXPECT_EQ(automation::failureKind(e), automation::FailureKind::DatabaseBusy);
        EXPECT_EQ(e.subject(), std::filesystem::absolute(path).lexically_normal().string());
    }
    transaction.rollback();
    EXPECT_EQ(writer->transactionLevel(), 0);
    reading.reset();
    EXPECT_EQ(desk->scalar("SELECT Count(*) FROM tvInvoices"), Variant(std::int32_t{1}));
    db::Transaction next(*desk);
}

// A database that cannot be written (a read-only file, folder or share) refuses a write as such,
// naming the file, and stays of use for reading.
TEST_F(FileDatabase, AWriteToADatabaseThatCannotBeWrittenFailsAsReadOnlyNamingTheFile) {
    // The superuser writes a file whatever its permissions: the engine is told to write nothing.
    const bool superuser = ::geteuid() == 0;
    if (!superuser) std::filesystem::permissions(path, std::filesystem::perms::owner_read);
    auto host = db::Connection::openFile(path);
    if (superuser) host->executeScript("PRAGMA query_only = 1");
    try {
        db::Transaction transaction(*host);
        host->execute("INSERT INTO tvInvoices (Client) VALUES ('Bruno')");
        ADD_FAILURE() << "a database that cannot be written took a row";
    } catch (const automation::AutomationError& e) {
        EXPECT_EQ(e.number(), db::errors::ReadOnly) << e.description();
        EXPECT_EQ(e.subject(), std::filesystem::absolute(path).lexically_normal().string());
        EXPECT_NE(automation::clerkWords(e).find("«" + e.subject() + "»"), std::string::npos);
    }
    EXPECT_EQ(host->transactionLevel(), 0);
    EXPECT_FALSE(host->isBroken());
    EXPECT_EQ(host->scalar("SELECT Count(*) FROM tvInvoices"), Variant(std::int32_t{1}));
    std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

// A file damaged on disk (a page that is no page of a table) read with no read failing: the
// engine's damage stays damage, never taken for a file the disk could not read, and the
// connection stays usable for what is whole.
TEST_F(FileDatabase, AFileDamagedOnDiskIsStillDamageNotAFailedRead) {
    long long page = 0, pageSize = 0;
    {
        auto c = db::Connection::openFile(path);
        page = c->scalar("SELECT rootpage FROM sqlite_master WHERE name = 'tvInvoices'").toLong();
        pageSize = c->scalar("PRAGMA page_size").toLong();
    }
    {
        std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp((page - 1) * pageSize);
        file.put(static_cast<char>(0x7F));  // no kind of b-tree page
    }
    auto host = db::Connection::openFile(path);
    try {
        host->scalar("SELECT Count(*) FROM tvInvoices");
        ADD_FAILURE() << "a damaged page was read";
    } catch (const automation::AutomationError& e) {
        EXPECT_EQ(e.number(), db::errors::Damaged) << e.description();
        EXPECT_NE(e.description().find("malformed"), std::string::npos) << e.description();
    }
    EXPECT_FALSE(host->isBroken());
    EXPECT_EQ(host->scalar("SELECT Count(*) FROM sqlite_master WHERE name = 'tvInvoices'").toLong(), 1);
}

TEST_F(FileDatabase, CreateRefusesAnExistingFile) {
    EXPECT_THROW(db::Connection::create(path), automation::AutomationError);
}

// The file a connection opened is renamed or deleted under it (a shared file restored from a
// copy): the connection is of no more use, as a server's ended session is.
TEST_F(FileDatabase, ConnectionWhoseFileWasReplacedIsBroken) {
    auto host = db::Connection::openFile(path);
    host->scalar("SELECT count(*) FROM tvInvoices");
    EXPECT_FALSE(host->isBroken());
    std::filesystem::copy_file(path, path + ".copy");
    std::filesystem::rename(path + ".copy", path);
    EXPECT_TRUE(host->isBroken());
    EXPECT_FALSE(db::Connection::openFile(path)->isBroken());
    EXPECT_FALSE(memory()->isBroken());
}

TEST(Types, ShortTextsKnowHowManyCharactersTheirColumnTakes) {
    auto c = memory();
    c->executeScript("CREATE TABLE Names (ID INTEGER PRIMARY KEY, Short NVARCHAR(20), Plain TEXT, Long LONGTEXT, "
                     "Number INT)");
    auto rs = c->openRecordset("SELECT * FROM Names", CursorKind::Keyset, LockKind::Optimistic);
    const std::pair<const char*, int> expected[] = {{"Short", 20}, {"Plain", 0}, {"Long", 0}, {"Number", 0}};
    for (const auto& [name, size] : expected) EXPECT_EQ(rs->field(*rs->fieldIndex(name)).definedSize, size) << name;
}

}  // namespace
