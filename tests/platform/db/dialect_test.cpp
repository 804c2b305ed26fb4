// The Access dialect: what the translation writes, and what the translated statements give when
// SQLite runs them with the layer's functions.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/automation/error.h"
#include "tests/platform/db/variant_print.h"
#include "platform/db/connection.h"
#include "platform/db/dialect.h"
#include "platform/runtime/date.h"

namespace {

using automation::Variant;

struct TranslationCase {
    const char* access;
    const char* sqlite;
};

class Translation : public ::testing::TestWithParam<TranslationCase> {};

TEST_P(Translation, WritesSQLite) { EXPECT_EQ(db::translateSql(GetParam().access), GetParam().sqlite); }

INSTANTIATE_TEST_SUITE_P(
    Constructs, Translation,
    ::testing::Values(
        TranslationCase{"SELECT [Sub Total] FROM [Q-List Invoices]", R"(SELECT "Sub Total" FROM "Q-List Invoices")"},
        TranslationCase{"SELECT TOP 1 [Key] FROM [tvStock]", R"(SELECT "Key" FROM "tvStock" LIMIT 1)"},
        TranslationCase{"SELECT Top 1 * FROM [t] WHERE a=1 ORDER BY b Desc ",
                        R"(SELECT * FROM "t" WHERE a=1 ORDER BY b Desc LIMIT 1 )"},
        TranslationCase{"SELECT DISTINCT TOP 5 a FROM t;", "SELECT DISTINCT a FROM t LIMIT 5;"},
        TranslationCase{"SELECT a FROM t WHERE b IN (SELECT TOP 2 b FROM u ORDER BY b)",
                        "SELECT a FROM t WHERE b IN (SELECT b FROM u ORDER BY b LIMIT 2)"},
        TranslationCase{"WHERE [Deleted]=False AND [Ticket]=true", R"(WHERE "Deleted"=0 AND "Ticket"=1)"},
        TranslationCase{"WHERE d >= #3/4/2014# AND d < #2014-03-05 15:05#",
                        "WHERE d >= '2014-03-04 00:00:00' AND d < '2014-03-05 15:05:00'"},
        TranslationCase{"WHERE d = #12/31/2013 1:30:05 PM#", "WHERE d = '2013-12-31 13:30:05'"},
        TranslationCase{"SELECT a & b FROM t", "SELECT acc_concat(a, b) FROM t"},
        TranslationCase{"WHERE trim([S] & '')=''", R"(WHERE acc_trim(acc_concat("S", ''))='')"},
        TranslationCase{"SELECT 'x' & a + 1 & 'y' AS z", "SELECT acc_concat('x', a + 1, 'y') AS z"},
        TranslationCase{"SELECT a & b, c FROM t WHERE d = e & f",
                        "SELECT acc_concat(a, b), c FROM t WHERE d = acc_concat(e, f)"},
        TranslationCase{"SELECT 'a&b', \"it's\" FROM t", "SELECT 'a&b', 'it''s' FROM t"},
        TranslationCase{"SELECT a / b, a Mod b FROM t", "SELECT a * 1.0 / b, a % b FROM t"},
        TranslationCase{"DELETE * FROM t WHERE a=1", "DELETE FROM t WHERE a=1"},
        TranslationCase{"SELECT IIf(a, Nz(b, 0), Val(c & '')) FROM t",
                        "SELECT iif(a, acc_nz(b, 0), acc_val(acc_concat(c, ''))) FROM t"},
        TranslationCase{"SELECT Count(*), Sum(x), Last(y) FROM t", "SELECT Count(*), Sum(x), acc_last(y) FROM t"},
        TranslationCase{"SELECT t.Date, Date() FROM t", "SELECT t.Date, acc_date() FROM t"},
        TranslationCase{"WHERE Name Like 'A*' AND Not IsNull(x)", "WHERE Name Like 'A*' AND Not acc_isnull(x)"},
        TranslationCase{"WHERE [Key] = ?", R"(WHERE "Key" = ?)"}));

TEST(Translation, RefusesBrokenText) {
    for (const char* text : {"SELECT [a FROM t", "SELECT 'a FROM t", "WHERE d = #13/45/2014#", "SELECT (a FROM t",
                             "SELECT a & FROM t"})
        EXPECT_THROW(db::translateSql(text), automation::AutomationError) << text;
}

// Nesting is bounded by a clear error, not by the stack: a query as deep as people write goes
// through, a hostile one is refused whether or not its parentheses balance.
TEST(Translation, BoundsNesting) {
    const auto nested = [](int depth, bool closed) {
        return "SELECT " + std::string(depth, '(') + "1" + std::string(closed ? depth : 0, ')');
    };
    EXPECT_EQ(db::translateSql(nested(150, true)), nested(150, true));
    for (const auto& text : {nested(10000, true), nested(100000, false)}) {
        try {
            db::translateSql(text);
            ADD_FAILURE() << "accepted " << text.size() << " characters";
        } catch (const automation::AutomationError& e) {
            EXPECT_NE(e.description().find("Paréntesis anidados a más de 200 niveles"), std::string::npos)
                << e.description().substr(0, 80);
        }
    }
}

// A query as deep as the limit allows, long and with joins at every level, is translated whole.
TEST(Translation, DeepLongQueryIsTranslatedWhole) {
    std::string open, close;
    for (int level = 1; level < 200; ++level) {
        const std::string n = std::to_string(level);
        open += "IIf([Qty] > " + n + ", 'Nivel " + n + ": ' & [Client] & [Product] & [Client] & [Product] & ";
        close = " & 'fin " + n + "', Nz([Amount], 0) + " + n + ")" + close;
    }
    const std::string query = "SELECT " + open + "'fondo'" + close + " AS Nivel FROM tvSales";
    const std::string sql = db::translateSql(query);
    const auto count = [&sql](std::string_view word) {
        std::size_t n = 0;
        for (auto at = sql.find(word); at != std::string::npos; at = sql.find(word, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count("iif("), 199u);
    EXPECT_EQ(count("acc_concat('Nivel "), 199u);
    EXPECT_EQ(count("acc_nz(\"Amount\", 0)"), 199u);
    EXPECT_EQ(count("'fondo' , 'fin 199'"), 0u);
    EXPECT_EQ(count("'fondo', 'fin 199')"), 1u);
    EXPECT_EQ(std::count(sql.begin(), sql.end(), '('), std::count(sql.begin(), sql.end(), ')'));
}

// A refusal quotes the query near its fault, never the whole of a long one.
TEST(Translation, RefusalsQuoteAShortExcerpt) {
    const std::string columns = [] {
        std::string text;
        for (int i = 0; i < 2000; ++i) text += "[Column" + std::to_string(i) + "], ";
        return text;
    }();
    struct Case {
        std::string query;
        const char* near;
    } cases[] = {
        {"SELECT " + std::string(10000, '(') + "1" + std::string(10000, ')'), "(((("},
        {"SELECT " + columns + "1) FROM t", "1) FROM t"},
        {"SELECT " + columns + "(1 FROM t", "(1 FROM t"},
        {"SELECT " + columns + "a & FROM t", "a & FROM t"},
        {"SELECT " + columns + "#13/45/2014# FROM t", "#13/45/2014#"},
        {"SELECT " + columns + "'open FROM t", "'open FROM t"},
        {"SELECT " + columns + "[open FROM t", "[open FROM t"},
    };
    for (const auto& c : cases) {
        try {
            db::translateSql(c.query);
            ADD_FAILURE() << "accepted: " << c.near;
        } catch (const automation::AutomationError& e) {
            EXPECT_LT(e.description().size(), 160u) << e.description().substr(0, 200);
            EXPECT_NE(e.description().find(c.near), std::string::npos) << e.description();
            EXPECT_NE(e.description().find("..."), std::string::npos) << e.description();
        }
    }
    // A short query is quoted whole.
    try {
        db::translateSql("SELECT (a FROM t");
        ADD_FAILURE() << "accepted";
    } catch (const automation::AutomationError& e) {
        EXPECT_EQ(e.description(), "Falta un paréntesis de cierre en la expresión de consulta 'SELECT (a FROM t'.");
    }
}

// The statements as SQLite runs them, on a small table.
class Dialect : public ::testing::Test {
protected:
    void SetUp() override {
        conn = db::Connection::open(db::ConnectionDescription::parse(":memory:"));
        conn->executeScript(R"(
            CREATE TABLE t (ID INTEGER PRIMARY KEY AUTOINCREMENT, Name TEXT COLLATE NOCASE, Code TEXT,
                            Qty DOUBLE, Flag BOOLEAN, Day DATETIME, "Price Unit" DOUBLE);
            INSERT INTO t (Name, Code, Qty, Flag, Day, "Price Unit") VALUES
                ('Ana', '0012', 2.5, 1, '2014-03-04 15:05:09', 10),
                ('bruno', NULL, 3, 0, '2014-03-05 00:00:00', NULL),
                ('Carla', 'A-7', NULL, 1, NULL, 4);
            CREATE VIEW "Q-List Names" AS SELECT ID, Name FROM t;
        )");
    }
    Variant one(const std::string& sql) { return conn->scalar(sql); }
    std::shared_ptr<db::Connection> conn;
};

struct ValueCase {
    const char* sql;
    Variant expected;
};

TEST_F(Dialect, ExpressionsGiveAccessResults) {
    const ValueCase cases[] = {
        // "&" joins text; Null joins as "", numbers as their text; never a bitwise AND.
        {"SELECT Name & '-' & Code FROM t WHERE ID=1", Variant("Ana-0012")},
        {"SELECT Name & Code FROM t WHERE ID=2", Variant("bruno")},
        {"SELECT 6 & 3", Variant("63")},
        {"SELECT Qty & '' FROM t WHERE ID=1", Variant("2.5")},
        {"SELECT Null & Null IS NULL", Variant(std::int32_t{1})},
        {"SELECT 'n' & 1 + 2", Variant("n3")},
        {"SELECT TOP 1 Name FROM t ORDER BY ID DESC", Variant("Carla")},
        {"SELECT Count(*) FROM t WHERE Flag = True", Variant(std::int32_t{2})},
        {"SELECT Count(*) FROM t WHERE Not Flag", Variant(std::int32_t{1})},
        {"SELECT Count(*) FROM t WHERE Day >= #3/5/2014#", Variant(std::int32_t{1})},
        {"SELECT Count(*) FROM t WHERE Day < #2014-03-05#", Variant(std::int32_t{1})},
        {"SELECT Count(*) FROM t WHERE Code Is Null", Variant(std::int32_t{1})},
        {"SELECT Count(*) FROM t WHERE Name Like 'b*'", Variant(std::int32_t{1})},
        {"SELECT Count(*) FROM t WHERE Name Like 'C?rl#' OR Code Like '00##'", Variant(std::int32_t{1})},
        {"SELECT Count(*) FROM t WHERE Name Like '[!ab]*'", Variant(std::int32_t{1})},
        {"SELECT Count(*) FROM t WHERE name = 'ANA'", Variant(std::int32_t{1})},
        {"SELECT Count(*) FROM T", Variant(std::int32_t{3})},
        {"SELECT Name FROM [q-list names] WHERE ID=3", Variant("Carla")},
        {"SELECT 7 / 2", Variant(3.5)},
        {"SELECT 7 Mod 4", Variant(std::int32_t{3})},
        {"SELECT IIf(Qty > 2, 'big', 'small') FROM t WHERE ID=1", Variant("big")},
        {"SELECT IIf(Qty > 2, 'big', 'small') FROM t WHERE ID=3", Variant("small")},
        {"SELECT Nz(Code, 'none') FROM t WHERE ID=2", Variant("none")},
        {"SELECT Nz(Code) FROM t WHERE ID=2", Variant("")},
        {"SELECT Val([Price Unit] & '') FROM t WHERE ID=2", Variant(0.0)},
        {"SELECT Val(' 12.5abc')", Variant(12.5)},
        {"SELECT CLng('2.5')", Variant(std::int32_t{2})},
        {"SELECT CLng(3.5)", Variant(std::int32_t{4})},
        {"SELECT CInt(Qty) FROM t WHERE ID=1", Variant(std::int32_t{2})},
        {"SELECT CDbl('1.25')", Variant(1.25)},
        {"SELECT CStr(12)", Variant("12")},
        {"SELECT Int(-2.5)", Variant(-3.0)},
        {"SELECT Fix(-2.5)", Variant(-2.0)},
        {"SELECT Round(2.5)", Variant(2.0)},
        {"SELECT Round(2.675, 2)", Variant(2.68)},
        {"SELECT Abs(-4)", Variant(std::int32_t{4})},
        {"SELECT Format(Code, '0000000000') FROM t WHERE ID=1", Variant("0000000012")},
        {"SELECT Format(Code, '0000000000') FROM t WHERE ID=3", Variant("A-7")},
        {"SELECT Format(Day, 'yyyy-mm-dd hh:nn') FROM t WHERE ID=1", Variant("2014-03-04 15:05")},
        {"SELECT Left('Añejo', 2) & Right('Añejo', 2) & Mid('Añejo', 2, 2)", Variant("Añjoñe")},
        {"SELECT Len('Añejo')", Variant(std::int32_t{5})},
        {"SELECT '[' & Trim('  a b  ') & ']'", Variant("[a b]")},
        {"SELECT UCase('niño') & LCase('ÁRBOL')", Variant("NIÑOárbol")},
        {"SELECT InStr('abcabc', 'C')", Variant(std::int32_t{3})},
        {"SELECT InStr(4, 'abcabc', 'c')", Variant(std::int32_t{6})},
        {"SELECT Year(Day) * 10000 + Month(Day) * 100 + Day(Day) FROM t WHERE ID=1", Variant(std::int32_t{20140304})},
        {"SELECT DateAdd('m', 1, #1/31/2014#)", Variant(runtime::fromCivil(2014, 2, 28))},
        {"SELECT DateAdd('d', 30, Day) FROM t WHERE ID=2", Variant(runtime::fromCivil(2014, 4, 4))},
        {"SELECT DateDiff('d', #3/4/2014 23:00#, #3/5/2014 01:00#)", Variant(std::int32_t{1})},
        {"SELECT DateDiff('m', #12/31/2013#, #1/1/2014#)", Variant(std::int32_t{1})},
        {"SELECT First(Name) & Last(Name) FROM t", Variant("AnaCarla")},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(one(c.sql), c.expected);
    }
}

TEST_F(Dialect, NowAndDateFollowTheClock) {
    runtime::setClock([] { return runtime::fromCivil(2014, 3, 4, 15, 5, 9); });
    EXPECT_EQ(one("SELECT Now()"), Variant(runtime::fromCivil(2014, 3, 4, 15, 5, 9)));
    EXPECT_EQ(one("SELECT Date()"), Variant(runtime::fromCivil(2014, 3, 4)));
    EXPECT_EQ(one("SELECT Count(*) FROM t WHERE Day < Date()"), Variant(std::int32_t{0}));
    runtime::resetClock();
}

TEST_F(Dialect, FunctionErrorsCarryTheirDescription) {
    try {
        one("SELECT CLng('abc')");
        FAIL() << "no error";
    } catch (const automation::AutomationError& e) {
        EXPECT_EQ(e.description(), "Type mismatch");
    }
    EXPECT_THROW(one("SELECT DateAdd('x', 1, Date())"), automation::AutomationError);
    EXPECT_THROW(one("SELECT Val(Null)"), automation::AutomationError);
}

TEST_F(Dialect, LastFollowsTheOrderRowsWereAdded) {
    conn->executeScript(R"(
        CREATE TABLE w (ID INTEGER PRIMARY KEY AUTOINCREMENT, AccountID INTEGER, YearWeek TEXT, WeekBalance DOUBLE);
        INSERT INTO w (AccountID, YearWeek, WeekBalance) VALUES (2, '2014-10', 5), (1, '2014-10', 1),
            (2, '2014-10', 7), (1, '2014-11', 4), (1, '2014-10', 3), (2, '2014-10', 6);
    )");
    auto rs = conn->openRecordset(
        "SELECT AccountID, YearWeek, Last(WeekBalance) AS WeekEnd From w GROUP BY AccountID, YearWeek");
    std::vector<std::tuple<int, std::string, double>> got;
    for (; !rs->eof(); rs->moveNext())
        got.emplace_back(rs->value("AccountID").toLong(), rs->value("YearWeek").toText(),
                         rs->value("WeekEnd").toDouble());
    const std::vector<std::tuple<int, std::string, double>> expected = {
        {1, "2014-10", 3}, {1, "2014-11", 4}, {2, "2014-10", 6}};
    EXPECT_EQ(got, expected);
}

}  // namespace

namespace {

// The same statements written for a server engine reached through ODBC.
TEST(ServerEngineTranslation, WritesPostgreSQLAndSqlServer) {
    const struct {
        const char* access;
        const char* postgresql;
        const char* sqlServer;
    } cases[] = {
        {"SELECT [Sub Total] FROM [Q-List Invoices] WHERE [Key] = 'CFDForceProcess'",
         R"(SELECT "sub total" FROM "q-list invoices" WHERE "key" = 'CFDForceProcess')",
         "SELECT [Sub Total] FROM [Q-List Invoices] WHERE [Key] = 'CFDForceProcess'"},
        {"SELECT TOP 1 a FROM t ORDER BY a DESC", "SELECT a FROM t ORDER BY a DESC LIMIT 1",
         "SELECT TOP 1 a FROM t ORDER BY a DESC"},
        {"WHERE d = #12/5/2026 10:00# AND f = True", "WHERE d = '2026-12-05 10:00:00' AND f = 1",
         "WHERE d = {ts '2026-12-05 10:00:00'} AND f = 1"},
        {"SELECT a & \"-\" & b, Nz(c, 0), UCase(d), Len(e) FROM t", "SELECT CONCAT(a, '-', b), COALESCE(c, 0), UPPER(d), LENGTH(e) FROM t",
         "SELECT CONCAT(a, '-', b), ISNULL(c, 0), UPPER(d), LEN(e) FROM t"},
        {"WHERE n LIKE 'ab%' AND a / b > x Mod 2", "WHERE n ILIKE 'ab%' AND a * 1.0 / b > x % 2",
         "WHERE n LIKE 'ab%' AND a * 1.0 / b > x % 2"},
        {"DELETE * FROM docDocumentCFDItem WHERE DocumentCFDID=4", "DELETE FROM docDocumentCFDItem WHERE DocumentCFDID=4",
         "DELETE FROM docDocumentCFDItem WHERE DocumentCFDID=4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.access);
        EXPECT_EQ(db::translateSql(c.access, db::SqlTarget::PostgreSQL), c.postgresql);
        EXPECT_EQ(db::translateSql(c.access, db::SqlTarget::SqlServer), c.sqlServer);
    }
}

}  // namespace
