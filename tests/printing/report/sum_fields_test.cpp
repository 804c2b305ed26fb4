// SumFields and SumField as callers reach them: by member name and by dispatch identifier.
#include <gtest/gtest.h>

#include "platform/automation/collection.h"
#include "platform/automation/error.h"
#include "printing/report/sum_fields.h"
#include "printing/report/text_search.h"

using namespace report;
using automation::CallKind;
using automation::Variant;

TEST(SumFields, AddItemCountRemoveAndEnumerateByName) {
    auto sums = std::make_shared<SumFields>();
    Variant added = sums->callValues("Add", {Variant("Amount"), Variant("amount")});
    auto field = std::dynamic_pointer_cast<SumField>(added.toObject());
    ASSERT_TRUE(field);
    EXPECT_EQ(field->Key, "Amount");
    EXPECT_EQ(field->get("Total"), Variant(0.0));
    sums->callValues("Add", {Variant("Tax")});  // no collection key

    EXPECT_EQ(sums->get("Count"), Variant(std::int32_t{2}));
    EXPECT_EQ(sums->callValues("Item", {Variant("AMOUNT")}).toObject(), field);
    EXPECT_EQ(sums->callValues("Item", {Variant(std::int32_t{2})}).toObject()->get("Key"), Variant("Tax"));
    // A missing entry is Nothing, not an error.
    EXPECT_TRUE(sums->callValues("Item", {Variant("Missing")}).isNothing());
    EXPECT_TRUE(sums->callValues("Item", {Variant(std::int32_t{9})}).isNothing());
    EXPECT_THROW(sums->callValues("Add", {Variant("Again"), Variant("Amount")}), automation::AutomationError);

    EXPECT_EQ(automation::enumerate(*sums).size(), 2u);
    sums->callValues("Remove", {Variant("amount")});
    EXPECT_EQ(sums->count(), 1u);
}

TEST(SumFields, DispatchIdentifiers) {
    auto sums = std::make_shared<SumFields>();
    std::vector<Variant> args{Variant("Qty"), Variant("Qty")};
    auto field = sums->invoke(0x60030001, CallKind::Method, args).toObject();
    std::vector<Variant> none;
    EXPECT_EQ(sums->invoke(0x68030000, CallKind::PropertyGet, none), Variant(std::int32_t{1}));
    std::vector<Variant> key{Variant("Qty")};
    EXPECT_EQ(sums->invoke(automation::DispIdValue, CallKind::Method, key).toObject(), field);

    std::vector<Variant> put{Variant(std::int32_t{7})};
    field->invoke(0x68030000, CallKind::PropertyPut, put);
    EXPECT_EQ(field->invoke(0x68030000, CallKind::PropertyGet, none), Variant(7.0));
    std::vector<Variant> name{Variant("Qty")};
    field->invoke(0x68030001, CallKind::PropertyPut, name);
    EXPECT_EQ(field->invoke(0x40030000, CallKind::PropertyGet, none), Variant("Qty"));
}

TEST(SumField, TotalKeepsNumbers) {
    SumField f;
    f.put("Total", Variant("12.5"));
    EXPECT_EQ(f.total(), 12.5);
    f.put("Total", Variant::null());
    EXPECT_EQ(f.total(), 0);
    EXPECT_THROW(f.put("Total", Variant("abc")), automation::AutomationError);
}

TEST(ReplaceNullSafe, ExactCaseLeftToRightWithoutOverlaps) {
    EXPECT_TRUE(ReplaceNullSafe(Variant::null(), "a", "b").isNull());
    EXPECT_EQ(ReplaceNullSafe(Variant("aaa"), "aa", "b"), Variant("ba"));
    EXPECT_EQ(ReplaceNullSafe(Variant("Ab ab"), "ab", "x"), Variant("Ab x"));
    EXPECT_EQ(ReplaceNullSafe(Variant("abc"), "", "x"), Variant("abc"));
    EXPECT_EQ(ReplaceNullSafe(Variant(std::int32_t{101}), "1", "7"), Variant("707"));
}
