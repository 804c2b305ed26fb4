// The keyed collections: keys, positions, order, removal, discount keys, Clear and Load.

#include "cfdi/model/classes.h"
#include "cfdi/model/document.h"
#include "cfdi/model/operations.h"
#include "core/operations.h"
#include "platform/automation/collection.h"
#include "platform/automation/error.h"
#include "tests/cfdi/model/model_fixture.h"

namespace modeltest {
namespace {

using automation::AutomationError;
using automation::Variant;
using namespace cfdi::model;

class CollectionsTest : public ModelTest {};

std::string keyOf(const Variant& record) { return record.toObject()->get("Key").toText(); }

std::vector<std::string> keysOf(const automation::ObjectRef& collection) {
    std::vector<std::string> keys;
    for (const auto& v : automation::enumerate(*collection)) keys.push_back(keyOf(v));
    return keys;
}

TEST_F(CollectionsTest, EveryCollectionAddsFindsAndEnumeratesInOrder) {
    for (auto make : {createDocuments, createDocumentItems, createDocumentDiscounts, createBankAccounts}) {
        auto c = make();
        for (const char* key : {"ID30", "ID1", "ID200"}) {
            Variant added = call(c, "Add", {Variant(key)});
            EXPECT_EQ(keyOf(added), key);
        }
        EXPECT_EQ(call(c, "Count"), Variant(std::int32_t{3}));
        EXPECT_EQ(keysOf(c), (std::vector<std::string>{"ID30", "ID1", "ID200"}));
        EXPECT_EQ(keyOf(call(c, "Item", {Variant("id1")})), "ID1");
        EXPECT_EQ(keyOf(call(c, "Item", {Variant(3)})), "ID200");
        // The default member is Item.
        std::vector<Variant> args{Variant(1)};
        EXPECT_EQ(keyOf(c->invoke(automation::DispIdValue, automation::CallKind::PropertyGet, args)), "ID30");
    }
}

TEST_F(CollectionsTest, TextIndexIsAKeyAndNumberIsAPosition) {
    auto items = std::make_shared<DocumentItems>();
    items->add("X");
    items->add("1");
    EXPECT_EQ(items->item(Variant("1"))->Key, "1");
    EXPECT_EQ(items->item(Variant(1))->Key, "X");
    EXPECT_EQ(items->item(Variant(2.0))->Key, "1");
}

TEST_F(CollectionsTest, FailuresAreRaisedAndLeaveTheCollectionAlone) {
    auto accounts = std::make_shared<BankAccounts>();
    accounts->add("ID5");
    struct Case {
        const char* member;
        Variant argument;
    } cases[] = {{"Add", Variant("id5")},   {"Item", Variant("ID6")}, {"Item", Variant(0)},
                 {"Item", Variant(2)},      {"Remove", Variant("x")}, {"Remove", Variant(-1)}};
    for (const auto& c : cases) {
        EXPECT_THROW(call(accounts, c.member, {c.argument}), AutomationError) << c.member << " " << describe(c.argument);
        EXPECT_EQ(accounts->count(), 1);
        EXPECT_EQ(accounts->item(Variant(1))->Key, "ID5");
    }
}

TEST_F(CollectionsTest, RemovedRecordLivesWhileSomeoneHoldsIt) {
    auto document = newDocument("ID1");
    std::weak_ptr<Document> watch = document;
    documents->remove(Variant("ID1"));
    EXPECT_EQ(documents->count(), 0);
    EXPECT_EQ(document->Key, "ID1");
    document.reset();
    EXPECT_TRUE(watch.expired());
}

TEST_F(CollectionsTest, ReleasingADocumentReleasesItsCollectionsAndRecords) {
    std::weak_ptr<DocumentItem> line;
    std::weak_ptr<DocumentDiscounts> discounts;
    {
        auto document = newDocument("ID1");
        line = document->documentItems()->add("ID10");
        discounts = document->documentDiscounts();
        documents->clear();
    }
    EXPECT_TRUE(line.expired());
    EXPECT_TRUE(discounts.expired());
}

TEST_F(CollectionsTest, DiscountKeysIDNewTakeTheFirstFreeNumber) {
    auto discounts = createDocumentDiscounts();
    for (const char* expected : {"IDNew1", "IDNew2", "IDNew3"}) {
        std::vector<Variant> args{Variant("IDNew")};
        Variant added = discounts->invoke("Add", automation::CallKind::Method, args);
        EXPECT_EQ(args[0], Variant(expected));
        EXPECT_EQ(keyOf(added), expected);
    }
    call(discounts, "Remove", {Variant("IDNew1")});
    std::vector<Variant> args{Variant("IDNew")};
    discounts->invoke("Add", automation::CallKind::Method, args);
    EXPECT_EQ(args[0], Variant("IDNew1"));
    EXPECT_EQ(keysOf(discounts), (std::vector<std::string>{"IDNew2", "IDNew3", "IDNew1"}));
}

TEST_F(CollectionsTest, OnlyTheExactTextIDNewAsksForAGeneratedKey) {
    auto discounts = std::make_shared<DocumentDiscounts>();
    std::string key = "idnew";
    discounts->add(key);
    EXPECT_EQ(key, "idnew");
    EXPECT_THROW(discounts->add("idnew"), AutomationError);
    // A key the collection would refuse is never generated, whatever its letter case.
    discounts->add("idnew1");
    std::string generated = "IDNew";
    discounts->add(generated);
    EXPECT_EQ(generated, "IDNew2");
}

TEST_F(CollectionsTest, ClearEmptiesTheDocuments) {
    auto c = createDocuments();
    call(c, "Clear");
    EXPECT_EQ(call(c, "Count"), Variant(std::int32_t{0}));
    for (const char* key : {"ID1", "ID2", "ID3"}) call(c, "Add", {Variant(key)});
    call(c, "Clear");
    EXPECT_EQ(call(c, "Count"), Variant(std::int32_t{0}));
}

TEST_F(CollectionsTest, LoadRunsThePluggedLoaderWithItsArguments) {
    try {
        call(documents, "Load", {Variant(std::int16_t{5}), Variant("12, 15"), Variant(9), Variant(true)});
        ADD_FAILURE();
    } catch (const AutomationError& e) {
        EXPECT_EQ(e.number(), core::OperationNotAvailable);
        EXPECT_EQ(e.description(), "La operación Load no está disponible");
    }

    struct Seen {
        std::int16_t type = 0;
        Variant ids, version;
        bool getId = true;
    } seen;
    provideLoad([&](Documents& self, std::int16_t type, const Variant& ids, const Variant& version, bool getId) {
        seen = {type, ids, version, getId};
        self.add("ID12");
    });
    call(documents, "Load", {Variant(5), Variant("12, 15"), Variant(10)});
    EXPECT_EQ(seen.type, 5);
    EXPECT_EQ(seen.ids, Variant("12, 15"));
    EXPECT_EQ(seen.version, Variant(10));
    EXPECT_FALSE(seen.getId);
    EXPECT_EQ(documents->count(), 1);
}

}  // namespace
}  // namespace modeltest
