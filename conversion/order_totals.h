#pragma once
// The header totals of an invoice made from client orders: those of its one order unchanged, or,
// when it gathers several orders, the sums of theirs.

#include <functional>
#include <string>

#include "conversion/field_values.h"
#include "platform/automation/variant.h"

namespace conversion {

// The totals columns of one order row.
struct OrderTotals {
    automation::Variant subTotal;      // SubTotal
    automation::Variant vat;           // VAT, a rate in percent
    automation::Variant total;         // Total
    automation::Variant totalLetter;   // Total letter
    automation::Variant paid;          // Paid
    automation::Variant balance;       // Balance
    automation::Variant subTotalVAT1;  // SubTotalVAT1, the VAT amount
    automation::Variant vatPerc1;      // VATPerc1, a rate in percent
};

class MergedOrderTotals {
public:
    using AmountInWords = std::function<automation::Variant(double total)>;

    void add(const OrderTotals& order);
    int orderCount() const { return count_; }

    // The invoice fields Sub Total, VAT, Total, Total letter, Paid, Balance, SubTotalVAT1 and
    // VATPerc1. One order: its values as stored. Several: amounts summed (Null counts as 0), the
    // amount in words of the summed total, and each rate kept where all orders agree on it,
    // otherwise the effective rate of the summed VAT amount over the summed subtotal.
    FieldValues invoiceFields(const AmountInWords& amountInWords) const;

private:
    int count_ = 0;
    OrderTotals first_;
    double subTotal_ = 0, total_ = 0, paid_ = 0, balance_ = 0, vatAmount_ = 0;
    bool vatAgrees_ = true, vatPerc1Agrees_ = true;
};

}  // namespace conversion
