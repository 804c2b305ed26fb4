#pragma once
// One bank operation of a payment (a row of tvBank), with its amount in three currencies: the
// document's, the business's base currency (setting "Currency") and the bank account's.

#include <string>

#include "platform/automation/variant.h"
#include "platform/db/connection.h"

namespace operations {

struct BankOperation {
    automation::Variant accountId;     // the account that received the money
    automation::Variant date;          // DateOperation
    automation::Variant clientId;
    std::string linkField;             // "InvoiceID" or "CreditNoteID"
    automation::Variant linkId;
    double amount = 0;
    std::string currency;              // the document's currency (CurrencyAmount)
    int actionId = 0;                  // 2 invoice payment, 3 interest charge note
};

// The currency of the bank account (tvBankAccounts), "" when it has none.
std::string bankCurrency(db::Connection& conn, const automation::Variant& accountId);

// Adds the row. Any failure is raised, a currency without a rate included: the caller's
// transaction then takes back the whole payment.
void addBankOperation(db::Connection& conn, const BankOperation& operation);

}  // namespace operations
