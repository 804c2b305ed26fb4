#include "cfdi/model/collections.h"

#include <algorithm>
#include <cctype>

#include "cfdi/model/document.h"
#include "cfdi/model/operations.h"

namespace cfdi::model {

namespace {

bool sameKey(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

template <class C>
automation::ClassInfo buildCollectionClassInfo(const char* name) {
    automation::ClassBuilder<C> builder(name);
    C::addCollectionMembers(builder);
    return builder.build();
}

}  // namespace

const automation::ClassInfo& DocumentItems::classInfo() const {
    static const automation::ClassInfo info = buildCollectionClassInfo<DocumentItems>("clsDocumentItems");
    return info;
}

const automation::ClassInfo& BankAccounts::classInfo() const {
    static const automation::ClassInfo info = buildCollectionClassInfo<BankAccounts>("clsBankAccounts");
    return info;
}

const automation::ClassInfo& DocumentDiscounts::classInfo() const {
    static const automation::ClassInfo info = buildCollectionClassInfo<DocumentDiscounts>("clsDocumentDiscounts");
    return info;
}

std::string DocumentDiscounts::prepareKey(const std::string& key) const {
    if (key != "IDNew") return key;
    const auto stored = records();
    // Compared as the collection compares keys (letter case ignored), so that a generated key
    // is never one the collection refuses.
    for (int n = 1;; ++n) {
        std::string candidate = "IDNew" + std::to_string(n);
        if (std::none_of(stored.begin(), stored.end(), [&](const auto& d) { return sameKey(d->Key, candidate); }))
            return candidate;
    }
}

const automation::ClassInfo& Documents::classInfo() const {
    static const automation::ClassInfo info = [] {
        using automation::Args;
        using automation::Variant;
        using V = automation::VarType;
        automation::ClassBuilder<Documents> builder("clsDocuments");
        addCollectionMembers(builder);
        builder
            .method("Clear", {}, V::Empty,
                    [](Documents& d, Args&) {
                        d.clear();
                        return Variant();
                    })
            .method("Load",
                    {{"DocumentTypeID", V::Integer},
                     {"IDs", V::Variant, true},
                     {"VersionZVK", V::Variant, true},
                     {"GetDocumentID", V::Boolean, true}},
                    V::Empty, [](Documents& d, Args& a) {
                        d.load(a.integer(0), a.valueOr(1, Variant()), a.valueOr(2, Variant()),
                               a.has(3) && a.boolean(3));
                        return Variant();
                    });
        return builder.build();
    }();
    return info;
}

void Documents::clear() {
    while (count() > 0) remove(automation::Variant(std::int32_t{1}));
}

void Documents::load(std::int16_t documentTypeId, const automation::Variant& ids,
                     const automation::Variant& versionZvk, bool getDocumentId) {
    runLoad(*this, documentTypeId, ids, versionZvk, getDocumentId);
}

}  // namespace cfdi::model
