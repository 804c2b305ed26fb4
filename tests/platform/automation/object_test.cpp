#include <gtest/gtest.h>

#include "platform/automation/collection.h"
#include "platform/automation/error.h"
#include "platform/automation/object.h"

using namespace automation;

namespace {

// A class with the shapes of member the components use: a by-reference argument, an optional
// argument, a typed property and a dispatch identifier.
class Counter : public Object {
public:
    const ClassInfo& classInfo() const override {
        static const ClassInfo info =
            ClassBuilder<Counter>("Counter")
                .property("Step", 0x40030001, VarType::Integer, [](Counter& c) { return Variant(c.step); },
                          [](Counter& c, const Variant& v) { c.step = v.toInt(); })
                .method("Advance", 0x60030000, {{"value", VarType::Long}, {"times", VarType::Integer, true}},
                        VarType::Boolean,
                        [](Counter& c, Args& a) {
                            int times = a.has(1) ? a.integer(1) : 1;
                            a[0] = Variant(a.longValue(0) + c.step * times);
                            return Variant(true);
                        })
                .build();
        return info;
    }
    std::int16_t step = 1;
};

}  // namespace

TEST(LateBinding, ByReferenceArgumentsAreWrittenBack) {
    auto c = std::make_shared<Counter>();
    c->put("step", Variant("5"));  // converted to the declared 16-bit integer
    EXPECT_EQ(c->get("Step"), Variant(std::int16_t(5)));

    std::vector<Variant> args{Variant("10")};
    EXPECT_EQ(c->call("ADVANCE", args), Variant(true));
    EXPECT_EQ(args[0], Variant(15));

    args = {Variant(10), Variant(3)};
    std::vector<Variant> same = args;
    c->invoke(0x60030000, CallKind::Method, same);
    EXPECT_EQ(same[0], Variant(25));
}

TEST(LateBinding, Errors) {
    auto c = std::make_shared<Counter>();
    auto number = [&](std::function<void()> f) {
        try {
            f();
        } catch (const AutomationError& e) {
            return e.number();
        }
        return 0;
    };
    EXPECT_EQ(number([&] { c->callValues("Missing", {}); }), errors::MemberNotFound);
    EXPECT_EQ(number([&] { c->callValues("Advance", {}); }), errors::ArgumentNotOptional);
    EXPECT_EQ(number([&] { c->callValues("Advance", {1, 2, 3}); }), errors::WrongArgumentCount);
    EXPECT_EQ(number([&] { c->callValues("Advance", {Variant("x")}); }), errors::TypeMismatch);
    EXPECT_EQ(number([&] { callByName(Variant(), "Advance", {}); }), errors::ObjectNotSet);
}

TEST(CollectionTest, PositionsKeysRemovalAndEnumeration) {
    auto c = std::make_shared<Collection>();
    c->add(Variant("a"), "first");
    c->add(Variant("b"));
    c->add(Variant("c"), "Third");
    EXPECT_EQ(c->count(), 3u);
    EXPECT_EQ(c->item(Variant(2)), Variant("b"));
    EXPECT_EQ(c->item(Variant("THIRD")), Variant("c"));
    EXPECT_FALSE(c->find(Variant(4)).has_value());
    EXPECT_THROW(c->add(Variant("d"), "First"), AutomationError);

    c->remove(Variant("first"));
    EXPECT_EQ(c->item(Variant(1)), Variant("b"));

    std::vector<Variant> late{Variant("x"), Variant("k")};
    c->call("Add", late);
    EXPECT_EQ(c->callValues("Count", {}), Variant(3));
    EXPECT_EQ(enumerate(*c), (std::vector<Variant>{Variant("b"), Variant("c"), Variant("x")}));
    std::vector<Variant> idx{Variant("k")};
    EXPECT_EQ(c->invoke(DispIdValue, CallKind::Method, idx), Variant("x"));
}
