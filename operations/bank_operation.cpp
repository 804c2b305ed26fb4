#include "operations/bank_operation.h"

#include "core/data_access.h"
#include "core/to_number.h"
#include "operations/rates.h"
#include "operations/steps.h"
#include "platform/automation/error.h"

namespace operations {

namespace {

using automation::Variant;

constexpr int DivisionByZero = 11;

// 1 / (the quotient of the two currencies, to five decimals): units of `to` per unit of `from`.
double inverseRate(db::Connection& conn, const Variant& from, const Variant& to) {
    const double quotient = core::toNumber(getRate(&conn, from.textOr(), to.textOr()), 5);
    if (quotient == 0) automation::raise(DivisionByZero, "Division by zero");
    return 1 / quotient;
}

Variant times(const Variant& amount, const Variant& rate) {
    if (amount.isNull() || rate.isNull()) return Variant::null();
    return amount.toDouble() * rate.toDouble();
}

// Writes one currency's rate and the amount in it, both from what the row holds.
void writeCurrency(db::Connection& conn, db::Recordset& row, std::string_view operationName,
                   const char* currencyField, const char* rateField, const char* amountField) {
    attempt(operationName, [&] {
        row.setValue(rateField, inverseRate(conn, row.value("CurrencyAmount"), row.value(currencyField)));
    });
    attempt(operationName, [&] { row.setValue(amountField, times(row.value("Amount"), row.value(rateField))); });
}

}  // namespace

void addBankOperation(db::Connection& conn, const BankOperation& operation, std::string_view operationName) {
    db::RecordsetRef row;
    if (!attempt(operationName, [&] { row = openNewRow(conn, "tvBank", "BankOperationID"); })) return;
    RowWriter writer(*row, operationName);
    writer.set({{"AccountID", operation.accountId},
                {"DateOperation", operation.date},
                {"PaymentTypeID", 0},
                {"ClientID", operation.clientId},
                {operation.linkField, operation.linkId},
                {"Amount", operation.amount},
                {"CurrencyAmount", operation.currency},
                {"ActionID", operation.actionId}});

    writer.set("BaseCurrency", core::getParameter(&conn, "Currency"));
    writeCurrency(conn, *row, operationName, "BaseCurrency", "BaseCurrencyRate", "AmountBaseCurrency");

    attempt(operationName, [&] {
        const Variant account = row->value("AccountID");
        const std::string where = "AccountID=" + (account.isNull() ? std::string("Null") : std::to_string(account.toLong()));
        row->setValue("CurrencyBank", core::lookupField(&conn, "Currency", "tvBankAccounts", where));
    });
    writeCurrency(conn, *row, operationName, "CurrencyBank", "RateBank", "AmountBank");

    writer.save();
    attempt(operationName, [&] { row->close(); });
}

}  // namespace operations
