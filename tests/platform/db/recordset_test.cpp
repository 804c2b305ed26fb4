// Recordsets over one table: adding rows whose key is known before they are saved, abandoning
// them, editing in place, deleting, and the fields as the components read them.
#include <gtest/gtest.h>

#include "platform/automation/error.h"
#include "tests/platform/db/variant_print.h"
#include "platform/db/connection.h"
#include "platform/db/errors.h"

namespace {

using automation::Variant;
using db::CursorKind;
using db::LockKind;

class Rows : public ::testing::Test {
protected:
    void SetUp() override {
        conn = db::Connection::open(db::ConnectionDescription::parse(":memory:"));
        conn->executeScript(R"(
            CREATE TABLE tvInvoices (InvoiceID INTEGER PRIMARY KEY AUTOINCREMENT, InvoiceNumber TEXT,
                SeriesInvoiceNumber TEXT, "Sub Total" DOUBLE, Deleted BOOLEAN DEFAULT 0, Title TEXT NOT NULL);
            CREATE TABLE tvInvoicesItems (InvoiceItemID INTEGER PRIMARY KEY AUTOINCREMENT, InvoiceID INTEGER,
                LineNbr INTEGER, Description LONGTEXT);
        )");
    }

    std::shared_ptr<db::Recordset> open(const std::string& sql) {
        return conn->openRecordset(sql, CursorKind::ForwardOnly, LockKind::Optimistic);
    }
    long count(const std::string& table) { return conn->scalar("SELECT Count(*) FROM " + table).toLong(); }

    std::shared_ptr<db::Connection> conn;
};

TEST_F(Rows, NewKeyIsReadableBeforeUpdateAndLinesMaySaveFirst) {
    auto invoice = open("SELECT * FROM tvInvoices WHERE InvoiceID is Null");
    ASSERT_TRUE(invoice->eof());
    invoice->addNew();
    const Variant id = invoice->value("InvoiceID");
    ASSERT_EQ(id.type(), automation::VarType::Long);
    EXPECT_GT(id.toLong(), 0);
    EXPECT_EQ(invoice->value("Deleted"), Variant(false));  // the column's default, at once

    auto lines = open("SELECT * FROM tvInvoicesItems WHERE InvoiceItemID is Null");
    for (int n = 1; n <= 2; ++n) {
        lines->addNew();
        lines->setValue("InvoiceID", id);
        lines->setValue("LineNbr", n);
        lines->update();
    }
    invoice->setValue("Title", "Globalización de Pedidos");
    invoice->setValue("Sub Total", 100.5);
    invoice->update();

    EXPECT_EQ(invoice->value("InvoiceID"), id);
    EXPECT_EQ(conn->scalar("SELECT Title FROM tvInvoices WHERE InvoiceID=?", {id}), Variant("Globalización de Pedidos"));
    EXPECT_EQ(conn->scalar("SELECT Count(*) FROM tvInvoicesItems WHERE InvoiceID=?", {id}), Variant(std::int32_t{2}));
    EXPECT_EQ(conn->transactionLevel(), 0);
}

TEST_F(Rows, AbandonedNewRowLeavesNothingBehind) {
    struct Way {
        const char* name;
        std::function<void(std::shared_ptr<db::Recordset>&)> abandon;
    };
    const Way ways[] = {
        {"CancelUpdate", [](auto& rs) { rs->cancelUpdate(); }},
        {"a move", [](auto& rs) { rs->moveFirst(); }},
        {"Close", [](auto& rs) { rs->close(); }},
        {"the set going away", [](auto& rs) { rs.reset(); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        auto rs = open("SELECT * FROM tvInvoices WHERE InvoiceID is Null");
        rs->addNew();
        rs->setValue("Title", "draft");
        way.abandon(rs);
        EXPECT_EQ(count("tvInvoices"), 0);
        EXPECT_EQ(conn->transactionLevel(), 0);
    }
    // Keys are never given twice, as the original engine's autonumber.
    auto rs = open("SELECT * FROM tvInvoices WHERE InvoiceID is Null");
    rs->addNew();
    EXPECT_GT(rs->value("InvoiceID").toLong(), 4);
}

TEST_F(Rows, AbandonedHeaderKeepsTheLinesSavedForIt) {
    auto invoice = open("SELECT * FROM tvInvoices WHERE InvoiceID is Null");
    invoice->addNew();
    auto lines = open("SELECT * FROM tvInvoicesItems WHERE InvoiceItemID is Null");
    lines->addNew();
    lines->setValue("InvoiceID", invoice->value("InvoiceID"));
    lines->update();
    invoice->cancelUpdate();
    EXPECT_EQ(count("tvInvoices"), 0);
    EXPECT_EQ(count("tvInvoicesItems"), 1);
}

TEST_F(Rows, RequiredColumnMissingAtUpdateIsTheEngineError) {
    auto rs = open("SELECT * FROM tvInvoices WHERE InvoiceID is Null");
    rs->addNew();
    try {
        rs->update();
        FAIL() << "saved without the required Title";
    } catch (const automation::AutomationError& e) {
        EXPECT_NE(e.description().find("NOT NULL"), std::string::npos) << e.description();
    }
    EXPECT_EQ(rs->editMode(), db::EditMode::Adding);  // still pending: it can be completed
    rs->setValue("Title", "ok");
    rs->update();
    EXPECT_EQ(count("tvInvoices"), 1);
}

TEST_F(Rows, EditInPlaceThroughAliasesAndDelete) {
    conn->execute("INSERT INTO tvInvoices (InvoiceNumber, SeriesInvoiceNumber, Title) VALUES ('7', 'A', 'x')");
    conn->execute("INSERT INTO tvInvoices (InvoiceNumber, SeriesInvoiceNumber, Title) VALUES ('8', 'A', 'y')");

    auto rs = open("SELECT InvoiceID, SeriesInvoiceNumber as Serial, InvoiceNumber as Folio, "
                   "InvoiceNumber & '' AS Shown FROM tvInvoices ORDER BY InvoiceID");
    ASSERT_TRUE(rs->updatable());
    rs->setValue("Serial", "B");
    rs->setValue("folio", "0012");
    rs->update();
    EXPECT_EQ(conn->scalar("SELECT SeriesInvoiceNumber & '/' & InvoiceNumber FROM tvInvoices WHERE InvoiceID=1"),
              Variant("B/0012"));
    EXPECT_THROW(rs->setValue("Shown", "z"), automation::AutomationError);

    rs->moveNext();
    rs->deleteCurrent();
    EXPECT_THROW(rs->value("Folio"), automation::AutomationError);
    rs->moveNext();
    EXPECT_TRUE(rs->eof());
    EXPECT_EQ(rs->recordCount(), 1);
    EXPECT_EQ(count("tvInvoices"), 1);

    // An edit that is not saved is dropped by a move.
    rs->moveFirst();
    rs->setValue("Serial", "C");
    rs->moveFirst();
    EXPECT_EQ(rs->value("Serial"), Variant("B"));

    // Deleting the last row left, then moving on, reaches the end without an error.
    rs->deleteCurrent();
    EXPECT_NO_THROW(rs->moveNext());
    EXPECT_TRUE(rs->eof());
    EXPECT_THROW(rs->moveNext(), automation::AutomationError);
}

TEST_F(Rows, StarWithAliasWritesTheColumnOnce) {
    conn->executeScript("CREATE TABLE tvInvoicesCFD (InvoiceID INTEGER PRIMARY KEY, CFDSello LONGTEXT);");
    auto rs = open("SELECT *, InvoiceID as DocumentID FROM tvInvoicesCFD WHERE InvoiceID=5");
    ASSERT_TRUE(rs->eof());
    rs->addNew();
    rs->setValue("InvoiceID", 5);
    rs->setValue("DocumentID", 5);
    rs->setValue("CFDSello", "abc");
    rs->update();
    EXPECT_EQ(conn->scalar("SELECT CFDSello FROM tvInvoicesCFD WHERE InvoiceID=5"), Variant("abc"));
}

TEST_F(Rows, ReadOnlySetsRefuseWrites) {
    conn->execute("INSERT INTO tvInvoices (Title) VALUES ('x')");
    auto ro = conn->openRecordset("SELECT * FROM tvInvoices");
    EXPECT_FALSE(ro->updatable());
    EXPECT_THROW(ro->addNew(), automation::AutomationError);
    auto joined = open("SELECT tvInvoices.Title, tvInvoicesItems.LineNbr FROM tvInvoices INNER JOIN tvInvoicesItems "
                       "ON tvInvoices.InvoiceID = tvInvoicesItems.InvoiceID");
    EXPECT_FALSE(joined->updatable());
    EXPECT_EQ(count("tvInvoices"), 1);
}

TEST_F(Rows, UpdatableOnlyOverOneTable) {
    const std::pair<const char*, bool> cases[] = {
        {"SELECT * FROM tvInvoices", true},
        {"SELECT * FROM [tvinvoices] WHERE InvoiceID > 0 ORDER BY InvoiceID, Title", true},
        {"SELECT i.Title FROM tvInvoices i WHERE i.InvoiceID=1", true},
        {"SELECT i.Title FROM tvInvoices AS i", true},
        {"SELECT TOP 1 * FROM tvInvoices ORDER BY InvoiceID DESC", true},
        {"SELECT DISTINCT Title FROM tvInvoices", false},
        {"SELECT Title, Count(*) AS n FROM tvInvoices GROUP BY Title", false},
        {"SELECT * FROM tvInvoices, tvInvoicesItems", false},
        {"SELECT Title FROM tvInvoices UNION SELECT Description FROM tvInvoicesItems", false},
        {"SELECT * FROM (SELECT * FROM tvInvoices)", false},
        {"SELECT 1", false},
    };
    for (const auto& [sql, updatable] : cases) {
        SCOPED_TRACE(sql);
        EXPECT_EQ(open(sql)->updatable(), updatable);
    }
}

TEST_F(Rows, PositionAndFields) {
    auto empty = conn->openRecordset("SELECT * FROM tvInvoices");
    EXPECT_TRUE(empty->eof());
    EXPECT_TRUE(empty->bof());
    EXPECT_THROW(empty->moveLast(), automation::AutomationError);
    EXPECT_THROW(empty->value("Title"), automation::AutomationError);

    conn->execute("INSERT INTO tvInvoices (Title) VALUES ('a'), ('b'), ('c')");
    auto rs = conn->openRecordset("SELECT InvoiceID, [Sub Total], Title FROM tvInvoices ORDER BY InvoiceID",
                                  CursorKind::Static);
    EXPECT_EQ(rs->recordCount(), 3);
    rs->moveLast();
    EXPECT_EQ(rs->value("title"), Variant("c"));
    rs->movePrevious();
    EXPECT_EQ(rs->value(std::size_t{2}), Variant("b"));
    rs->moveNext();
    rs->moveNext();
    EXPECT_TRUE(rs->eof());
    EXPECT_THROW(rs->moveNext(), automation::AutomationError);

    ASSERT_EQ(rs->fieldCount(), 3u);
    EXPECT_EQ(rs->field(1).name, "Sub Total");
    EXPECT_EQ(rs->field(1).type, db::FieldType::Double);
    EXPECT_TRUE(rs->hasField("SUB TOTAL"));
    EXPECT_FALSE(rs->hasField("SubTotal"));
    rs->moveFirst();
    EXPECT_EQ(rs->value(std::size_t{0}).type(), automation::VarType::Long);
    try {
        rs->value("Missing");
        FAIL();
    } catch (const automation::AutomationError& e) {
        EXPECT_EQ(e.number(), db::errors::ItemNotFound);
    }
}

TEST_F(Rows, LateBoundCallsReachTheSameCode) {
    conn->execute("INSERT INTO tvInvoices (Title) VALUES ('a')");
    auto rs = open("SELECT * FROM tvInvoices");
    EXPECT_EQ(rs->get("EOF"), Variant(false));
    std::vector<Variant> key{Variant("Title")};
    EXPECT_EQ(rs->invoke("Collect", automation::CallKind::PropertyGet, key), Variant("a"));
    std::vector<Variant> put{Variant("Title"), Variant("b")};
    rs->invoke(automation::DispIdValue, automation::CallKind::PropertyPut, put);
    rs->callValues("Update", {});
    EXPECT_EQ(conn->scalar("SELECT Title FROM tvInvoices"), Variant("b"));
}

}  // namespace

// A row reader gives the values a recordset gives, one row at a time, and says when there is no
// row to read.
TEST_F(Rows, RowReaderReadsWhatARecordsetReads) {
    conn->executeScript(R"(
        INSERT INTO tvInvoices (InvoiceNumber, "Sub Total", Deleted, Title) VALUES ('A1', 10.5, 0, 'uno');
        INSERT INTO tvInvoices (InvoiceNumber, "Sub Total", Deleted, Title) VALUES (NULL, 7, 1, 'dos');
    )");
    const std::string sql = "SELECT InvoiceNumber, [Sub Total], Deleted, Title & '!' AS Shout FROM tvInvoices "
                            "ORDER BY InvoiceID";
    auto reader = conn->readRows(sql);
    auto rows = conn->openRecordset(sql);
    ASSERT_EQ(reader->fields().size(), rows->fieldCount());
    EXPECT_EQ(reader->fieldIndex("sub total"), 1u);
    EXPECT_EQ(reader->fieldIndex("Nothing"), std::nullopt);
    EXPECT_EQ(reader->fields()[3].type, db::FieldType::Unknown);  // computed: not typed by a first value

    const auto noRow = [&] {
        try {
            (void)reader->value(std::size_t{0});
            return false;
        } catch (const automation::AutomationError& e) {
            return e.number() == db::errors::NoCurrentRecord;
        }
    };
    EXPECT_TRUE(noRow());  // before the first row
    for (; !rows->eof(); rows->moveNext()) {
        ASSERT_TRUE(reader->next());
        for (std::size_t c = 0; c < rows->fieldCount(); ++c) EXPECT_EQ(reader->value(c), rows->value(c)) << c;
    }
    EXPECT_THROW(reader->value(std::size_t{4}), automation::AutomationError);
    EXPECT_FALSE(reader->next());
    EXPECT_FALSE(reader->next());
    EXPECT_TRUE(noRow());  // past the last
}
