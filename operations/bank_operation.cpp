#include "operations/bank_operation.h"

#include "core/data_access.h"
#include "core/to_number.h"
#include "operations/rates.h"
#include "platform/automation/error.h"

namespace operations {

namespace {

using automation::Variant;

constexpr int DivisionByZero = 11;

// 1 / (the quotient of the two currencies, to five decimals): units of `to` per unit of `from`.
double inverseRate(db::Connection& conn, const std::string& from, const std::string& to) {
    const double quotient = core::toNumber(getRate(&conn, from, to), 5);
    if (quotient == 0) automation::raise(DivisionByZero, "Division by zero");
    return 1 / quotient;
}

std::string accountCondition(const Variant& accountId) {
    return "AccountID=" + (accountId.isEmptyOrNull() ? std::string("Null") : std::to_string(accountId.toLong()));
}

}  // namespace

std::string bankCurrency(db::Connection& conn, const Variant& accountId) {
    return core::lookupField(&conn, "Currency", "tvBankAccounts", accountCondition(accountId)).textOr("");
}

void addBankOperation(db::Connection& conn, const BankOperation& operation) {
    auto row = conn.openRecordset("SELECT * FROM tvBank WHERE BankOperationID is Null", db::CursorKind::ForwardOnly,
                                  db::LockKind::Optimistic);
    row->addNew();
    row->setValue("AccountID", operation.accountId);
    row->setValue("DateOperation", operation.date);
    row->setValue("PaymentTypeID", 0);
    row->setValue("ClientID", operation.clientId);
    row->setValue(operation.linkField, operation.linkId);
    row->setValue("Amount", operation.amount);
    row->setValue("CurrencyAmount", operation.currency);
    row->setValue("ActionID", operation.actionId);

    const std::string base = core::getParameter(&conn, "Currency").textOr("");
    const double baseRate = inverseRate(conn, operation.currency, base);
    row->setValue("BaseCurrency", base);
    row->setValue("BaseCurrencyRate", baseRate);
    row->setValue("AmountBaseCurrency", operation.amount * baseRate);

    const std::string bank = bankCurrency(conn, operation.accountId);
    const double bankRate = inverseRate(conn, operation.currency, bank);
    row->setValue("CurrencyBank", bank);
    row->setValue("RateBank", bankRate);
    row->setValue("AmountBank", operation.amount * bankRate);

    row->update();
    row->close();
}

}  // namespace operations
