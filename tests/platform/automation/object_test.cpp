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

// A member that fails as a lower layer does (a busy database, named), and one that reaches it
// through another late-bound call, as one component calls another by name.
class Failing : public Object {
public:
    const ClassInfo& classInfo() const override {
        static const ClassInfo info =
            ClassBuilder<Failing>("Failing")
                .method("Save", DispIdAuto, {}, VarType::Variant,
                        [](Failing&, Args&) -> Variant {
                            raiseAbout(3218, "database is locked", "/datos/host.db");
                        })
                .method("SaveThroughAnother", DispIdAuto, {}, VarType::Variant,
                        [](Failing&, Args&) -> Variant {
                            auto other = std::make_shared<Failing>();
                            try {
                                other->callValues("Save", {});
                            } catch (const AutomationError& e) {
                                // Between the system's objects the failure is as it was raised.
                                EXPECT_EQ(e.description(), "database is locked");
                                throw;
                            }
                            return {};
                        })
                .method("Refuse", DispIdAuto, {}, VarType::Variant,
                        [](Failing&, Args&) -> Variant { raise(errors::ObjectError + 1, "La factura ya está timbrada."); })
                .build();
        return info;
    }
};

}  // namespace

// What the host gets keeps its number and subject and says it in the clerk's words; the system's
// own Spanish passes as it is.
TEST(LateBinding, AFailureLeavingForTheHostIsInTheClerksWords) {
    auto f = std::make_shared<Failing>();
    for (const char* member : {"Save", "SaveThroughAnother"}) {
        SCOPED_TRACE(member);
        try {
            f->callValues(member, {});
            ADD_FAILURE() << "nothing raised";
        } catch (const AutomationError& e) {
            EXPECT_EQ(e.number(), 3218);
            EXPECT_EQ(e.subject(), "/datos/host.db");
            EXPECT_EQ(e.description(), "Otro usuario está guardando en la base de datos y no terminó a tiempo; espere un "
                                       "momento y vuelva a intentar.");
        }
    }
    try {
        f->callValues("Refuse", {});
        ADD_FAILURE() << "nothing raised";
    } catch (const AutomationError& e) {
        EXPECT_EQ(e.number(), errors::ObjectError + 1);
        EXPECT_EQ(e.description(), "La factura ya está timbrada.");
    }
}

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
