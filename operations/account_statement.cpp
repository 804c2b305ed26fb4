#include "operations/account_statement.h"

#include <optional>
#include <string>

#include "core/data_access.h"
#include "core/thread_state.h"
#include "core/to_number.h"
#include "operations/all_or_nothing.h"
#include "platform/db/connection.h"

namespace operations {

namespace {

using automation::Variant;

// The opening row of an account: its initial balance on the date of its first operation.
double addOpeningRow(db::Connection& conn, db::Recordset& work, const Variant& accountId,
                     const Variant& firstDate, std::int32_t position) {
    const std::string account = "AccountID=" + (accountId.isNull() ? std::string("Null") : std::to_string(accountId.toLong()));
    const double opening = core::toNumber(core::lookupField(&conn, "InitialBalance", "tvBankAccounts", account));
    const Variant currency = core::lookupField(&conn, "Currency", "tvBankAccounts", account);
    work.addNew();
    work.setValue("BankOperationID", accountId.isNull() ? Variant::null() : Variant(-accountId.toLong()));
    work.setValue("AccountID", accountId);
    work.setValue("DateOperation", firstDate);
    work.setValue("Amount", opening);
    work.setValue("CurrencyAmount", currency);
    work.setValue("AmountBaseCurrency", opening);
    work.setValue("AmountBank", opening);
    work.setValue("AccountBalance", opening);
    work.setValue("CurrencyBank", currency);
    work.setValue("RateBank", 1);
    work.setValue("Purpose", "Saldo inicial");
    work.setValue("ProjectID", 0);
    work.setValue("BranchID", 0);
    work.setValue("OrderNo", position);
    work.update();
    return opening;
}

void build(db::Connection& conn) {
    conn.execute("DELETE FROM tvReportAccountStatementTMP WHERE BankOperationID is Not Null");
    auto work = conn.openRecordset("SELECT * FROM [tvReportAccountStatementTMP] WHERE BankOperationID is Null",
                                   db::CursorKind::ForwardOnly, db::LockKind::Optimistic);
    auto source = conn.openRecordset("SELECT * FROM [Q-List Account Statement TMP] ORDER BY AccountID, DateOperation");
    std::optional<Variant> account;
    double balance = 0;
    std::int32_t position = 0;
    for (; !source->eof(); source->moveNext()) {
        const Variant accountId = source->value("AccountID");
        if (!account || looseEquals(accountId, *account) == false) {
            account = accountId;
            balance = addOpeningRow(conn, *work, accountId, source->value("DateOperation"), ++position);
        }
        work->addNew();
        for (std::size_t column = 0; column < source->fieldCount(); ++column)
            work->setValue(source->field(column).name, source->value(column));
        balance += core::toNumber(source->value("AmountBank"));
        work->setValue("AccountBalance", balance);
        work->setValue("OrderNo", ++position);
        work->update();
    }
    source->close();
    work->close();
}

}  // namespace

void generateAccountStatement() {
    writeAllOrNothing(core::hostConnection(), "Estado de cuenta", &build,
                      "No se generó el estado de cuenta; la tabla del estado de cuenta quedó como estaba.\n");
}

}  // namespace operations
