// The computing parts of a conversion that need no database: comments, running totals of
// delivery notes, and the totals of an invoice gathering several orders.

#include <gtest/gtest.h>

#include "conversion/comments_text.h"
#include "conversion/delivery_totals.h"
#include "conversion/order_totals.h"

namespace {

using automation::Variant;
using conversion::CommentsText;
using conversion::DeliveryTotals;
using conversion::FieldValues;
using conversion::MergedOrderTotals;
using conversion::OrderTotals;

const Variant& field(const FieldValues& fields, const std::string& name) {
    for (const auto& f : fields)
        if (f.name == name) return f.value;
    throw std::out_of_range(name);
}

TEST(CommentsText, ListsEveryDocumentAfterTheLabel) {
    CommentsText comments("Remisiones No.");
    EXPECT_EQ(comments.text(), "Remisiones No.");
    comments.add("1001");
    EXPECT_EQ(comments.text(), "Remisiones No.1001");
    comments.add(1001);
    comments.add(Variant::null());
    comments.add("1002");
    EXPECT_EQ(comments.text(), "Remisiones No.1001, 1001, , 1002");
}

TEST(DeliveryTotals, LineDiscountsReduceSubtotalAndVat) {
    DeliveryTotals totals;
    EXPECT_FALSE(totals.vatRate().has_value());
    totals.add(100, 16, 0.10);
    totals.add(100, 16, 0);
    EXPECT_DOUBLE_EQ(totals.subTotal(), 190);
    EXPECT_DOUBLE_EQ(totals.vatAmount(), 30.4);
    EXPECT_DOUBLE_EQ(totals.total(), 220.4);
    EXPECT_DOUBLE_EQ(*totals.vatRate(), 16);
}

TEST(DeliveryTotals, MixedRatesGiveTheEffectiveRate) {
    DeliveryTotals totals;
    totals.add(300, 16);
    totals.add(100, 0);
    EXPECT_DOUBLE_EQ(totals.subTotal(), 400);
    EXPECT_DOUBLE_EQ(totals.vatAmount(), 48);
    EXPECT_DOUBLE_EQ(*totals.vatRate(), 12);
}

TEST(DeliveryTotals, ZeroPricesLeaveNoRate) {
    DeliveryTotals totals;
    totals.add(0, 16);
    EXPECT_DOUBLE_EQ(totals.total(), 0);
    EXPECT_FALSE(totals.vatRate().has_value());
}

OrderTotals order(double subTotal, double vat, const char* letter) {
    return {subTotal, vat, subTotal * (1 + vat / 100), letter, 10.0, subTotal * (1 + vat / 100) - 10,
            subTotal * vat / 100, vat};
}

Variant words(double total) { return "words of " + std::to_string(static_cast<long>(total)); }

TEST(MergedOrderTotals, OneOrderIsCopiedAsStored) {
    MergedOrderTotals totals;
    totals.add({1000.0, 16.0, Variant::null(), "(MIL PESOS 00/100 M.N.)", Variant(), 1160.0, 160.0, "16"});
    const FieldValues fields = totals.invoiceFields(words);
    ASSERT_EQ(fields.size(), 8u);
    const char* names[] = {"Sub Total", "VAT", "Total", "Total letter", "Paid", "Balance", "SubTotalVAT1", "VATPerc1"};
    for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(fields[i].name, names[i]);
    EXPECT_EQ(field(fields, "Total"), Variant::null());
    EXPECT_EQ(field(fields, "Paid"), Variant());
    EXPECT_EQ(field(fields, "Total letter"), Variant("(MIL PESOS 00/100 M.N.)"));
    EXPECT_EQ(field(fields, "VATPerc1"), Variant("16"));
}

TEST(MergedOrderTotals, SeveralOrdersAreSummed) {
    MergedOrderTotals totals;
    totals.add(order(1000, 16, "first"));
    totals.add(order(500, 16, "second"));
    const FieldValues fields = totals.invoiceFields(words);
    EXPECT_DOUBLE_EQ(field(fields, "Sub Total").toDouble(), 1500);
    EXPECT_DOUBLE_EQ(field(fields, "Total").toDouble(), 1740);
    EXPECT_DOUBLE_EQ(field(fields, "Paid").toDouble(), 20);
    EXPECT_DOUBLE_EQ(field(fields, "Balance").toDouble(), 1720);
    EXPECT_DOUBLE_EQ(field(fields, "SubTotalVAT1").toDouble(), 240);
    EXPECT_DOUBLE_EQ(field(fields, "VAT").toDouble(), 16);
    EXPECT_DOUBLE_EQ(field(fields, "VATPerc1").toDouble(), 16);
    EXPECT_EQ(field(fields, "Total letter"), Variant("words of 1740"));
}

TEST(MergedOrderTotals, DifferentRatesGiveTheEffectiveRate) {
    MergedOrderTotals totals;
    totals.add(order(300, 16, "a"));
    totals.add(order(100, 0, "b"));
    const FieldValues fields = totals.invoiceFields(words);
    EXPECT_DOUBLE_EQ(field(fields, "VAT").toDouble(), 12);
    EXPECT_DOUBLE_EQ(field(fields, "VATPerc1").toDouble(), 12);
    EXPECT_DOUBLE_EQ(field(fields, "SubTotalVAT1").toDouble(), 48);
}

}  // namespace
