#pragma once
// The lines of an invoice made from a received payment. A payment is an amount with VAT
// included; its lines carry the amount without VAT at the payment's rate.
//
// Advance invoice (the order still owes after the payment): one line for the payment.
// Final invoice (the payment settles the order): the order's lines at the order's rate and
// discount, an empty separator line, and one negative line for each other payment of the order.

#include <cstdint>

#include "conversion/field_values.h"
#include "platform/automation/variant.h"

namespace conversion {

// A payment leaves the order settled when its balance reads as 0 (Null and text included).
bool settlesOrder(const automation::Variant& balance);

// The amount without VAT: amount / ((100 + vatRate) / 100).
double withoutVat(double amount, double vatRate);

struct OrderLineValues {
    automation::Variant quantity, description, priceUnit, costPrice, key, vatPerc, discountPerc;
};

FieldValues advanceLine(std::int32_t invoiceId, std::int32_t lineNbr, const automation::Variant& orderNumber,
                        double paid, double vatRate);

// rate and discount: the order's exchange rate and header discount in percent.
FieldValues orderLine(std::int32_t invoiceId, std::int32_t lineNbr, const OrderLineValues& line, double rate,
                      double discount);

FieldValues separatorLine(std::int32_t invoiceId, std::int32_t lineNbr);

// Another payment of the order, taken off at the rate of the payment being invoiced.
FieldValues otherPaymentLine(std::int32_t invoiceId, std::int32_t lineNbr, const automation::Variant& dateOperation,
                             double amountBaseCurrency, double vatRate);

}  // namespace conversion
