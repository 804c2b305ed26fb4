// Group totals: one condition per group column, typed by the column, over the rows of the
// report's query.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "printing/report/column_total.h"
#include "printing/report/main.h"
#include "tests/printing/report/report_test_support.h"

using automation::Variant;

namespace {

std::string reportText(const std::string& sql, const std::string& templateText) {
    auto tpl = report_test::scratchFolder() / "group_sums.htm";
    report_test::writeBytes(tpl, templateText);
    auto database = report_test::openDatabase(report_test::databaseFrom(report_test::fixtureFolder() / "seed.sql"));
    auto main = std::make_shared<report::Main>();
    return main->callValues("GetHTML", {Variant(database), Variant(sql), Variant(tpl.string()), Variant("")}).textOr("<failed>");
}

}  // namespace

TEST(GroupSums, ConditionsFollowTheColumnType) {
    report_test::ReportEnvironment environment;
    struct Case {
        const char* column;
        const char* expected;
    } cases[] = {
        {"Paid", "False:101;True:18;"},                             // Boolean: its truth value
        {"Invoice", "101:15;102:100;201:1;202:3;"},                 // a number
        {"Amount", "90.25:3;150.5:10;1234.567:100;2500:1;"},        // Currency (the Null row starts no group)
        {"Symbol", "EUR:1;MXN:18;USD:100;"},                        // text
    };
    for (const auto& c : cases) {
        std::string group = std::string("<GROUPH G ") + c.column + ">[" + c.column + "]:[SUM(Qty)];</GROUPH G>";
        EXPECT_EQ(reportText("SELECT * FROM tvSales", group), c.expected) << c.column;
    }
    EXPECT_TRUE(environment.ui().messages().empty());
}

TEST(GroupSums, TextValuesThatAreNotNumbersAddNothing) {
    report_test::ReportEnvironment environment;
    EXPECT_EQ(reportText("SELECT Client, Product, Qty FROM tvSales", "<DETAIL></DETAIL><GROUPF G Client>[Client]:[SUM(Product)]+[SUM(Qty)];</GROUPF G>"),
              "Acme:0+115;Beta:0+4;");
}

// A computed column has no declared type: its values' own type decides, so a computed date
// matches the whole day as a date column does.
TEST(GroupSums, AComputedDateColumnMatchesTheWholeDay) {
    report_test::ReportEnvironment environment;
    EXPECT_EQ(reportText("SELECT Qty, SaleDate & '' AS Stamp FROM tvSales", "<GROUPH G Stamp>[Stamp]:[SUM(Qty)];</GROUPH G>"),
              "05/03/2024 09:15:00:16;05/03/2024 12:00:00:16;05/03/2024 16:40:00:16;06/03/2024:100;"
              "07/03/2024 08:00:00:3;");
    EXPECT_TRUE(environment.ui().messages().empty());
}

// A header shows the totals of its whole group, rows after it included, each beside its own
// record's symbol; a footer shows the totals its header showed.
TEST(GroupSums, TotalsCoverRowsStillAheadAndKeepTheirRecordsSymbol) {
    report_test::ReportEnvironment environment;
    EXPECT_EQ(reportText("SELECT * FROM tvSales",
                         "<GROUPH G SaleDate>[FORMAT(SUM(Amount),SYMBOL)]/[SUM(Qty)]</GROUPH G>"
                         "<GROUPF G SaleDate>=[FORMAT(SUM(Qty),0.0)][Symbol];</GROUPF G>"),
              "MXN2,650.50/16=16.0MXN;2,650.50EUR/16=16.0EUR;MXN2,650.50/16=16.0MXN;"
              "1,234.57USD/100=100.0USD;MXN90.25/3=3.0MXN;");
    EXPECT_TRUE(environment.ui().messages().empty());
}

// What one addition rounds away is not lost to the next: a total does not depend on the order
// of its rows, and shows the amounts' own decimals.
TEST(GroupSums, ATotalShowsTheAmountsDecimalsWhateverTheOrderOfItsRows) {
    report_test::ReportEnvironment environment;
    const std::string rows = "SELECT 'a' AS G, 1234.567 AS V UNION ALL SELECT 'a', 0.1 UNION ALL SELECT 'a', 0.2 "
                             "UNION ALL SELECT 'a', -1234.567";
    EXPECT_EQ(reportText(rows, "<GROUPH G G>[SUM(V)]</GROUPH G>"), "0.3");
    EXPECT_EQ(reportText(rows + " ORDER BY V DESC", "<GROUPH G G>[SUM(V)]</GROUPH G>"), "0.3");
}

// A total is what the amounts add up to in decimal: money to the ten-thousandth, other numbers
// to the most decimals their values carry; never the noise of their binary neighbours, never a
// negative zero.
TEST(GroupSums, ColumnTotalsAreTheDecimalSumsOfTheirValues) {
    const struct {
        const char* name;
        std::vector<double> values;
        double expected;
        bool money;  // a currency column could hold them (no more than four decimals)
    } cases[] = {
        {"settled balance", {100.01, 200.02, 300.03, -600.06}, 0, true},
        {"three equal amounts and their refund", {19.99, 19.99, 19.99, -59.97}, 0, true},
        {"ten amounts", {5.87, 11.07, 19.93, 15.1, 21.99, 15.53, 22.49, 11.27, 19.95, 51.48}, 194.68, true},
        {"tenths", {0.1, 0.2, -0.3}, 0, true},
        {"a negative total", {-0.1, -0.2, 0.3, -5}, -5, true},
        {"four decimals", {0.0001, 0.0002, 1234.5678}, 1234.5681, true},
        {"whole numbers", {3, 4, -7, 12}, 12, true},
        {"millionths", {1.5e-7, 2.5e-7, 0.1}, 0.1000004, false},
        // Computed in the query: 0.1 * 3 is 0.30000000000000004, 100.01 * 1.16 is 116.01159999999999.
        {"tenths computed", {0.1 * 1, 0.1 * 2, 0.1 * 3, 0.1 * -6}, 0, false},
        {"amounts with their tax computed", {100.01 * 1.16, 200.02 * 1.16, 300.03 * 1.16, -600.06 * 1.16}, 0, false},
        {"thirds computed", {100.01 / 3, 200.02 / 3, 300.03 / 3, -600.06 / 3}, 0, false},
        {"a computed total", {19.99 * 1.16, 19.99 * 1.16, 0.1 * 3}, 46.6768, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        report::ColumnTotal money, other;
        for (const double v : c.values) {
            money.addMoney(v);
            other.add(v);
        }
        EXPECT_EQ(other.value(), c.expected);
        if (c.expected == 0) EXPECT_FALSE(std::signbit(other.value()));
        if (!c.money) continue;
        EXPECT_EQ(money.value(), c.expected);
        if (c.expected == 0) EXPECT_FALSE(std::signbit(money.value()));
    }
    // Values with more decimals than a double can be rounded to are left as they add up.
    report::ColumnTotal fine;
    fine.add(1e-30);
    fine.add(2e-30);
    EXPECT_DOUBLE_EQ(fine.value(), 3e-30);
}
