#pragma once
// The arithmetic of booking a payment on an invoice: how the amount received is split between
// the interest and the invoice, the interest without VAT, and the paid status of an invoice.

#include "platform/automation/variant.h"

namespace operations {

struct PaymentSplit {
    double interestPart = 0;   // becomes a charge note
    double principalPart = 0;  // paid on the invoice itself
};

// The interest is paid first; what is left pays the invoice.
PaymentSplit splitPayment(double interests, double amountReceived);

// 100 × interest part / (100 + VAT rate), to cents; without a VAT rate the divisor is 100.
double interestWithoutVat(double interestPart, const automation::Variant& vatRate);

// StatusPaid of an invoice: 1 fully paid (Balance 0), 3 nothing paid, 2 partly paid, 4 otherwise.
int paidStatus(double balance, double paid, double total);

// a + b in decimal: the binary sum brought to as many decimals as the two amounts have when
// written out, so that 1050.3 - 50.2 is 1000.1 and a balance paid in full is exactly 0 (the
// host keeps amounts in fixed-point columns, which drop the binary remainder the same way).
double addAmounts(double a, double b);

}  // namespace operations
