// The two work tables the host prints bank reports from: weekly balances per account and
// account statements with their opening rows and running balances.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/operations/operations_fixture.h"

namespace opstest {
namespace {

using automation::Variant;

// Bank operations of the fixture. "Q-Bank Operation Week Balance" labels weeks by the date
// (weeks begin on Monday): 5-11 January 2026 is one week, 12-18 the next.
class BankReports : public OperationsTest {
protected:
    void addOperation(int id, int account, const char* date, const char* amountBank) {
        seed("INSERT INTO tvBank (BankOperationID, AccountID, DateOperation, AmountBank, Purpose) VALUES (" +
             std::to_string(id) + ", " + std::to_string(account) + ", '" + date + " 00:00:00', " + amountBank +
             ", 'Op " + std::to_string(id) + "');");
    }

    struct WeekRow {
        int operation;
        double credit, debit, balance, weekStart, weekBalance, weekEnd;
        bool operator==(const WeekRow&) const = default;
    };
    std::vector<WeekRow> weekRows() {
        std::vector<WeekRow> rows;
        auto rs = conn->openRecordset("SELECT * FROM tvBankOperationWeekBalanceTMP ORDER BY ID");
        for (; !rs->eof(); rs->moveNext())
            rows.push_back({rs->value("BankOperationID").toLong(), rs->value("Credit").toDouble(),
                            rs->value("Debit").toDouble(), rs->value("Balance").toDouble(),
                            rs->value("WeekStart").toDouble(), rs->value("WeekBalance").toDouble(),
                            rs->value("WeekEnd").toDouble()});
        return rows;
    }

    struct StatementRow {
        Variant operation;
        std::string purpose;
        double balance;
        int orderNo;
        bool operator==(const StatementRow&) const = default;
    };
    std::vector<StatementRow> statementRows() {
        std::vector<StatementRow> rows;
        auto rs = conn->openRecordset("SELECT * FROM tvReportAccountStatementTMP ORDER BY OrderNo");
        for (; !rs->eof(); rs->moveNext())
            rows.push_back({rs->value("BankOperationID"), rs->value("Purpose").textOr(),
                            rs->value("AccountBalance").toDouble(), rs->value("OrderNo").toLong()});
        return rows;
    }
};

TEST_F(BankReports, WeekBalancesCarryEachAccountsBalanceFromWeekToWeek) {
    addOperation(1, 1, "2026-01-05", "100");
    addOperation(2, 1, "2026-01-06", "-30");
    addOperation(3, 1, "2026-01-12", "50");
    addOperation(4, 1, "2026-01-13", "0");
    // Account 2 starts in the week account 1 ended in, with none of account 1's amounts.
    addOperation(5, 2, "2026-01-13", "-20");
    addOperation(6, 2, "2026-01-14", "5");
    // Entered out of date order: the week's last operation is still the latest by date.
    addOperation(7, 2, "2026-01-09", "40");

    run("GenerateBankOperationWeekBalance");

    EXPECT_EQ(weekRows(), (std::vector<WeekRow>{{1, 100, 0, 100, 0, 100, 70},
                                                {2, 0, -30, 70, 0, 70, 70},
                                                {3, 50, 0, 120, 70, 50, 120},
                                                {4, 0, 0, 120, 70, 50, 120},
                                                {7, 40, 0, 40, 0, 40, 40},
                                                {5, 0, -20, 20, 40, -20, 25},
                                                {6, 5, 0, 25, 40, -15, 25}}));
    EXPECT_EQ(scalar("SELECT YearWeek FROM tvBankOperationWeekBalanceTMP WHERE BankOperationID=3"), Variant("2026-02"));
    EXPECT_TRUE(ui->messages().empty());
    EXPECT_FALSE(refreshGrid());
}

TEST_F(BankReports, WeekBalancesStartFromAnEmptyTableAndAFailureChangesNothing) {
    addOperation(1, 1, "2026-01-05", "100");
    run("GenerateBankOperationWeekBalance");
    const auto before = weekRows();
    ASSERT_EQ(before.size(), 1u);

    addOperation(2, 1, "2026-01-06", "NULL");
    addOperation(3, 1, "2026-01-07", "10");
    run("GenerateBankOperationWeekBalance");

    // The operation without an amount ends the run, and the run takes back all it wrote: the
    // table holds the last good run's rows.
    EXPECT_EQ(titledMessages(),
              std::vector<std::string>{"Genración de balance semanal|No se generó el balance semanal; la tabla de "
                                       "balances quedó como estaba.\nInvalid use of Null"});
    EXPECT_EQ(ui->messages()[0].icon, ui::Icon::Information);
    EXPECT_EQ(weekRows(), before);
    EXPECT_EQ(conn->transactionLevel(), 0);

    // The next run empties the table first; with no operations it stays empty and silent.
    seed("DELETE FROM tvBank;");
    ui->clearRecords();
    run("GenerateBankOperationWeekBalance");
    EXPECT_TRUE(weekRows().empty());
    EXPECT_TRUE(ui->messages().empty());

    seed("DROP VIEW \"Q-Bank Operation Week Balance\";");
    run("GenerateBankOperationWeekBalance");
    ASSERT_EQ(ui->messages().size(), 1u);
    EXPECT_EQ(ui->messages()[0].title, "Genración de balance semanal");
}

TEST_F(BankReports, StatementsOpenEachAccountAndRunItsBalance) {
    seed("INSERT INTO tvBankAccounts (AccountID, Currency, AccountName, InitialBalance) VALUES"
         " (12, 'USD', 'Dolares', 1000), (13, 'MXN', 'Pesos', NULL);");
    // Dates of the two accounts interleave; account 14 has no row in tvBankAccounts.
    addOperation(1, 12, "2026-01-05", "-200");
    addOperation(2, 13, "2026-01-06", "70");
    addOperation(3, 12, "2026-01-07", "50");
    addOperation(4, 14, "2026-01-02", "5");
    run("GenerateAccountStatement");

    EXPECT_EQ(statementRows(), (std::vector<StatementRow>{{-12, "Saldo inicial", 1000, 1},
                                                          {1, "Op 1", 800, 2},
                                                          {3, "Op 3", 850, 3},
                                                          {-13, "Saldo inicial", 0, 4},
                                                          {2, "Op 2", 70, 5},
                                                          {-14, "Saldo inicial", 0, 6},
                                                          {4, "Op 4", 5, 7}}));
    auto opening = conn->openRecordset("SELECT * FROM tvReportAccountStatementTMP WHERE BankOperationID=-12");
    EXPECT_EQ(opening->value("AccountID"), Variant(12));
    EXPECT_EQ(opening->value("DateOperation"), Variant(runtime::fromCivil(2026, 1, 5)));
    EXPECT_EQ(opening->value("CurrencyAmount"), Variant("USD"));
    EXPECT_EQ(opening->value("CurrencyBank"), Variant("USD"));
    for (const char* amount : {"Amount", "AmountBaseCurrency", "AmountBank"})
        EXPECT_DOUBLE_EQ(opening->value(amount).toDouble(), 1000) << amount;
    EXPECT_DOUBLE_EQ(opening->value("RateBank").toDouble(), 1);
    EXPECT_EQ(opening->value("ProjectID"), Variant(0));
    EXPECT_EQ(opening->value("BranchID"), Variant(0));
    EXPECT_TRUE(ui->messages().empty());
    EXPECT_FALSE(refreshGrid());
}

TEST_F(BankReports, StatementsEmptyOnlyRowsWithAnOperationAndAFailureChangesNothing) {
    seed("INSERT INTO tvReportAccountStatementTMP (BankOperationID, Purpose) VALUES (NULL, 'kept'), (99, 'old');");
    run("GenerateAccountStatement");
    EXPECT_EQ(count("SELECT Count(*) FROM tvReportAccountStatementTMP WHERE BankOperationID Is Not Null"), 0);
    EXPECT_EQ(scalar("SELECT Purpose FROM tvReportAccountStatementTMP"), Variant("kept"));
    EXPECT_TRUE(ui->messages().empty());

    // A column the work table does not have ends the run with the database's description.
    addOperation(1, 12, "2026-01-05", "10");
    seed("DROP VIEW \"Q-List Account Statement TMP\";"
         "CREATE VIEW \"Q-List Account Statement TMP\" AS SELECT BankOperationID, AccountID, DateOperation, AmountBank,"
         " 1 AS NotInTheWorkTable FROM tvBank;");
    seed("INSERT INTO tvReportAccountStatementTMP (BankOperationID, Purpose) VALUES (98, 'last run');");
    run("GenerateAccountStatement");
    ASSERT_EQ(ui->messages().size(), 1u);
    EXPECT_EQ(ui->messages()[0].title, "Estado de cuenta");
    EXPECT_NE(ui->messages()[0].text.find("NotInTheWorkTable"), std::string::npos) << ui->messages()[0].text;
    // Nothing of the failed run stays (not even the opening row written before the failing
    // one), and the last run's rows are still there.
    EXPECT_EQ(count("SELECT Count(*) FROM tvReportAccountStatementTMP WHERE BankOperationID Is Not Null"), 1);
    EXPECT_EQ(scalar("SELECT Purpose FROM tvReportAccountStatementTMP WHERE BankOperationID = 98"), Variant("last run"));
}

}  // namespace
}  // namespace opstest
