// Lines of invoices made from received payments.

#include <gtest/gtest.h>

#include "conversion/payment_lines.h"
#include "platform/runtime/date.h"
#include "platform/runtime/format.h"

namespace {

using automation::Variant;
using conversion::FieldValues;

const conversion::FieldValue& field(const FieldValues& fields, const std::string& name) {
    for (const auto& f : fields)
        if (f.name == name) return f;
    throw std::out_of_range(name);
}

TEST(PaymentLines, ABalanceThatReadsAsZeroSettlesTheOrder) {
    struct Case {
        Variant balance;
        bool settles;
    };
    const Case cases[] = {{0, true},    {0.0, true},          {Variant::null(), true}, {Variant(), true},
                          {"", true},   {"  ", true},         {"abc", true},           {"0", true},
                          {0.01, false}, {"250.5", false},    {-3, false}};
    for (const auto& c : cases) EXPECT_EQ(conversion::settlesOrder(c.balance), c.settles) << describe(c.balance);
}

TEST(PaymentLines, AdvanceIsOneLineWithoutVat) {
    const FieldValues line = conversion::advanceLine(40, 1, "P-7", 1160, 16);
    EXPECT_EQ(field(line, "InvoiceID").value, Variant(40));
    EXPECT_EQ(field(line, "Quantity").value, Variant(1));
    EXPECT_TRUE(field(line, "StockID").value.isNull());
    EXPECT_EQ(field(line, "Description").value, Variant("ANTICIPO PEDIDO No.P-7"));
    EXPECT_DOUBLE_EQ(field(line, "Price Unit").value.toDouble(), 1000);
    EXPECT_TRUE(field(line, "Total").quantityTimesPrice);
    EXPECT_EQ(field(line, "LineNbr").value, Variant(1));
    EXPECT_DOUBLE_EQ(field(line, "VATPerc").value.toDouble(), 16);
    EXPECT_TRUE(field(line, "Key").value.isNull());
}

TEST(PaymentLines, OrderLinePriceTakesRateAndDiscount) {
    conversion::OrderLineValues item{3, "Silla", 200, 90, "S-1", 16, 5};
    const FieldValues line = conversion::orderLine(40, 2, item, 1.5, 10);
    EXPECT_DOUBLE_EQ(field(line, "Price Unit").value.toDouble(), 270);
    EXPECT_EQ(field(line, "Quantity").value, Variant(3));
    EXPECT_EQ(field(line, "DiscountPerc").value, Variant(5));
    EXPECT_EQ(field(line, "Key").value, Variant("S-1"));

    // No rate, no price: an order without an exchange rate gives lines at 0.
    item.priceUnit = Variant::null();
    EXPECT_DOUBLE_EQ(field(conversion::orderLine(40, 2, item, 1, 0), "Price Unit").value.toDouble(), 0);
    item.priceUnit = 200;
    EXPECT_DOUBLE_EQ(field(conversion::orderLine(40, 2, item, 0, 0), "Price Unit").value.toDouble(), 0);
}

TEST(PaymentLines, SeparatorCarriesOnlyItsPlace) {
    const FieldValues line = conversion::separatorLine(40, 5);
    ASSERT_EQ(line.size(), 2u);
    EXPECT_EQ(line[0].name, "InvoiceID");
    EXPECT_EQ(line[1].name, "LineNbr");
    EXPECT_EQ(line[1].value, Variant(5));
}

TEST(PaymentLines, OtherPaymentIsTakenOffWithoutVat) {
    const FieldValues line = conversion::otherPaymentLine(40, 6, runtime::fromCivil(2027, 3, 15), 580, 16);
    EXPECT_EQ(field(line, "Quantity").value, Variant(-1));
    EXPECT_DOUBLE_EQ(field(line, "Price Unit").value.toDouble(), 500);
    EXPECT_EQ(field(line, "Description").value,
              Variant("Anticipo del " + runtime::format(runtime::fromCivil(2027, 3, 15), "Medium Date")));
    EXPECT_DOUBLE_EQ(field(line, "VATPerc").value.toDouble(), 16);

    EXPECT_EQ(field(conversion::otherPaymentLine(40, 6, Variant::null(), 0, 16), "Description").value,
              Variant("Anticipo del "));
}

}  // namespace
