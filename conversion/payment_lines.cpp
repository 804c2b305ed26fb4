#include "conversion/payment_lines.h"

#include "core/to_number.h"
#include "platform/runtime/format.h"

namespace conversion {

using automation::Variant;

bool settlesOrder(const Variant& balance) { return core::toNumber(balance) == 0; }

double withoutVat(double amount, double vatRate) { return amount / ((100 + vatRate) / 100); }

FieldValues advanceLine(std::int32_t invoiceId, std::int32_t lineNbr, const Variant& orderNumber, double paid,
                        double vatRate) {
    return {{"InvoiceID", invoiceId},
            {"Quantity", 1},
            {"StockID", Variant::null()},
            {"Description", "ANTICIPO PEDIDO No." + orderNumber.textOr()},
            {"Price Unit", withoutVat(paid, vatRate)},
            quantityTimesPriceTotal(),
            {"CostPrice", 0},
            {"Key", Variant::null()},
            {"LineNbr", lineNbr},
            {"VATPerc", vatRate}};
}

FieldValues orderLine(std::int32_t invoiceId, std::int32_t lineNbr, const OrderLineValues& line, double rate,
                      double discount) {
    return {{"InvoiceID", invoiceId},
            {"Quantity", line.quantity},
            {"StockID", Variant::null()},
            {"Description", line.description},
            {"Price Unit", core::toNumber(line.priceUnit) * rate * (100 - discount) / 100},
            quantityTimesPriceTotal(),
            {"CostPrice", line.costPrice},
            {"Key", line.key},
            {"LineNbr", lineNbr},
            {"VATPerc", line.vatPerc},
            {"DiscountPerc", line.discountPerc}};
}

FieldValues separatorLine(std::int32_t invoiceId, std::int32_t lineNbr) {
    return {{"InvoiceID", invoiceId}, {"LineNbr", lineNbr}};
}

FieldValues otherPaymentLine(std::int32_t invoiceId, std::int32_t lineNbr, const Variant& dateOperation,
                             double amountBaseCurrency, double vatRate) {
    const std::string date =
        dateOperation.isEmptyOrNull() ? std::string() : runtime::format(dateOperation.toDate(), "Medium Date");
    return {{"InvoiceID", invoiceId},
            {"Quantity", -1},
            {"StockID", Variant::null()},
            {"Description", "Anticipo del " + date},
            {"Price Unit", withoutVat(amountBaseCurrency, vatRate)},
            quantityTimesPriceTotal(),
            {"CostPrice", 0},
            {"Key", Variant::null()},
            {"LineNbr", lineNbr},
            {"VATPerc", vatRate}};
}

}  // namespace conversion
