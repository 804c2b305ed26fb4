#pragma once
// One bank operation of a payment (a row of tvBank), with its amount in three currencies: the
// document's, the business's base currency (setting "Currency") and the bank account's.

#include <string>
#include <string_view>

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

// Adds the row; every field that fails is skipped (logged) and the others are still written.
// A rate whose currency quotient is 0 (a currency without a rate) is not written, and the
// amount in that currency is the amount times the rate the new row holds by default.
void addBankOperation(db::Connection& conn, const BankOperation& operation, std::string_view operationName);

}  // namespace operations
