#include "conversion/order_totals.h"

#include "core/to_number.h"

namespace conversion {

using automation::Variant;

void MergedOrderTotals::add(const OrderTotals& order) {
    if (count_ == 0) {
        first_ = order;
    } else {
        vatAgrees_ = vatAgrees_ && core::toNumber(order.vat) == core::toNumber(first_.vat);
        vatPerc1Agrees_ = vatPerc1Agrees_ && core::toNumber(order.vatPerc1) == core::toNumber(first_.vatPerc1);
    }
    ++count_;
    subTotal_ += core::toNumber(order.subTotal);
    total_ += core::toNumber(order.total);
    paid_ += core::toNumber(order.paid);
    balance_ += core::toNumber(order.balance);
    vatAmount_ += core::toNumber(order.subTotalVAT1);
}

FieldValues MergedOrderTotals::invoiceFields(const AmountInWords& amountInWords) const {
    if (count_ <= 1) {
        return {{"Sub Total", first_.subTotal}, {"VAT", first_.vat},           {"Total", first_.total},
                {"Total letter", first_.totalLetter}, {"Paid", first_.paid},   {"Balance", first_.balance},
                {"SubTotalVAT1", first_.subTotalVAT1}, {"VATPerc1", first_.vatPerc1}};
    }
    // With no subtotal there is no effective rate to speak of: the first order's stands.
    const auto rate = [&](bool agrees, const Variant& firstRate) -> Variant {
        if (agrees || subTotal_ == 0) return firstRate;
        return vatAmount_ / subTotal_ * 100;
    };
    return {{"Sub Total", subTotal_},
            {"VAT", rate(vatAgrees_, first_.vat)},
            {"Total", total_},
            {"Total letter", amountInWords(total_)},
            {"Paid", paid_},
            {"Balance", balance_},
            {"SubTotalVAT1", vatAmount_},
            {"VATPerc1", rate(vatPerc1Agrees_, first_.vatPerc1)}};
}

}  // namespace conversion
