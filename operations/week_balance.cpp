#include "operations/week_balance.h"

#include <string>

#include "core/thread_state.h"
#include "operations/all_or_nothing.h"
#include "platform/automation/error.h"
#include "platform/db/connection.h"

namespace operations {

namespace {

using automation::Variant;

constexpr const char* WorkTable = "tvBankOperationWeekBalanceTMP";

// The running totals of the walk, in the order of the source: by account, then by date.
class WeekWalk {
public:
    // Fills the work row's balances for one operation.
    void take(db::Recordset& row, const Variant& accountId, const std::string& week, const Variant& amount) {
        // An operation without an amount cannot be added up.
        if (amount.isNull()) automation::raiseInvalidUseOfNull();
        const double value = amount.numberOr();

        const bool newAccount = !started_ || differs(accountId, account_);
        if (newAccount) {
            account_ = accountId;
            accountBalance_ = value;
            carried_ = 0;
            started_ = true;
        } else {
            accountBalance_ += value;
        }
        if (newAccount || week != week_) {
            weekStart_ = carried_;
            week_ = week;
            weekTotal_ = value;
        } else {
            weekTotal_ += value;
        }
        carried_ = weekTotal_ + weekStart_;

        const double written = row.value("Amount").numberOr();
        row.setValue("Credit", written > 0 ? written : 0.0);
        row.setValue("Debit", written < 0 ? written : 0.0);
        row.setValue("Balance", accountBalance_);
        row.setValue("WeekStart", weekStart_);
        row.setValue("WeekBalance", weekTotal_);
        row.setValue("WeekEnd", 0.0);
    }

private:
    static bool differs(const Variant& a, const Variant& b) { return looseEquals(a, b) == false; }

    bool started_ = false;
    Variant account_;
    std::string week_;
    double accountBalance_ = 0, weekStart_ = 0, weekTotal_ = 0, carried_ = 0;
};

void firstPass(db::Connection& conn) {
    conn.execute("DELETE FROM " + std::string(WorkTable) + " WHERE ID>0");
    auto work = conn.openRecordset("SELECT * FROM " + std::string(WorkTable) + " WHERE ID is null",
                                   db::CursorKind::ForwardOnly, db::LockKind::Optimistic);
    auto source = conn.openRecordset("SELECT * FROM [Q-Bank Operation Week Balance] ORDER BY AccountID, DateOperation");
    WeekWalk walk;
    for (; !source->eof(); source->moveNext()) {
        work->addNew();
        for (const char* column : {"BankOperationID", "AccountID", "YearWeek", "DateOperation", "Amount"})
            work->setValue(column, source->value(column));
        walk.take(*work, source->value("AccountID"), source->value("YearWeek").textOr(), source->value("Amount"));
        work->update();
    }
    source->close();
    work->close();
}

// Every row of an account's week gets the week's closing balance: its opening balance plus the
// running total of its last operation.
void secondPass(db::Connection& conn) {
    auto weeks = conn.openRecordset(
        "SELECT AccountID, YearWeek, Last(WeekBalance) AS WeekEnd, WeekStart From " + std::string(WorkTable) +
        " GROUP BY AccountID, YearWeek, WeekStart");
    for (; !weeks->eof(); weeks->moveNext()) {
        const double closing = weeks->value("WeekStart").numberOr() + weeks->value("WeekEnd").numberOr();
        auto rows = conn.openRecordset("SELECT * FROM " + std::string(WorkTable) + " WHERE AccountID = ? AND YearWeek = ?",
                                       db::CursorKind::ForwardOnly, db::LockKind::Optimistic,
                                       {weeks->value("AccountID"), Variant(weeks->value("YearWeek").textOr())});
        for (; !rows->eof(); rows->moveNext()) {
            rows->setValue("WeekEnd", closing);
            rows->update();
        }
        rows->close();
    }
    weeks->close();
}

}  // namespace

void generateBankOperationWeekBalance() {
    writeAllOrNothing(
        core::hostConnection(), "Genración de balance semanal",
        [](db::Connection& conn) {
            firstPass(conn);
            secondPass(conn);
        },
        "No se generó el balance semanal; la tabla de balances quedó como estaba.\n");
}

}  // namespace operations
