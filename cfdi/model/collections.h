#pragma once
// The keyed collections of the document model: clsDocuments, clsDocumentItems,
// clsDocumentDiscounts and clsBankAccounts. Each holds its records in the order they were
// added, under text keys compared without regard to letter case; positions run from 1.
// Failures (a key in use, a key or position that is not there) are raised to the caller.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "cfdi/model/records.h"
#include "platform/automation/collection.h"

namespace cfdi::model {

class Document;

// Members in slot order: Add, Item (the default member), Count, Remove, NewEnum.
template <class R>
class KeyedCollection : public automation::Object {
public:
    using RecordRef = std::shared_ptr<R>;

    // A new record stored at the end under `key`, which its own Key field holds too. The key
    // may be rewritten first (see DocumentDiscounts); the caller's text then holds the key
    // used, also when storing fails.
    RecordRef add(std::string& key) {
        key = prepareKey(key);
        auto record = std::make_shared<R>();
        record->Key = key;
        list_.add(automation::Variant(record), key);
        return record;
    }
    RecordRef add(const std::string& key) {
        std::string k = key;
        return add(k);
    }

    // A text finds the record stored under that key, a number the record at that position.
    RecordRef item(const automation::Variant& indexOrKey) const {
        return std::static_pointer_cast<R>(list_.item(indexOrKey).toObject());
    }
    std::int32_t count() const { return static_cast<std::int32_t>(list_.count()); }
    // Drops the collection's hold on the record; whoever else holds it keeps it.
    void remove(const automation::Variant& indexOrKey) { list_.remove(indexOrKey); }

    std::vector<RecordRef> records() const {
        std::vector<RecordRef> out;
        for (const auto& v : list_.values()) out.push_back(std::static_pointer_cast<R>(v.toObject()));
        return out;
    }
    automation::ObjectRef newEnum() const { return std::make_shared<automation::Enumerator>(list_.values()); }

    // The members of every collection class, in slot order.
    template <class C>
    static automation::ClassBuilder<C>& addCollectionMembers(automation::ClassBuilder<C>& builder) {
        using automation::Args;
        using automation::Variant;
        using V = automation::VarType;
        builder
            .method("Add", {{"Key", V::String}}, V::Object,
                    [](C& c, Args& a) {
                        // The key travels back by reference, rewritten or not, stored or not.
                        std::string key = a.text(0);
                        try {
                            Variant record(c.add(key));
                            a[0] = Variant(key);
                            return record;
                        } catch (...) {
                            a[0] = Variant(key);
                            throw;
                        }
                    })
            .method("Item", automation::DispIdValue, {{"vntIndexKey", V::Variant}}, V::Object,
                    [](C& c, Args& a) { return Variant(c.item(a[0])); })
            .method("Count", {}, V::Long, [](C& c, Args&) { return Variant(c.count()); })
            .method("Remove", {{"vntIndexKey", V::Variant}}, V::Empty,
                    [](C& c, Args& a) {
                        c.remove(a[0]);
                        return Variant();
                    })
            .method("NewEnum", automation::DispIdNewEnum, {}, V::Object,
                    [](C& c, Args&) { return Variant(c.newEnum()); });
        return builder;
    }

protected:
    virtual std::string prepareKey(const std::string& key) const { return key; }

private:
    automation::Collection list_;
};

class DocumentItems final : public KeyedCollection<DocumentItem> {
public:
    const automation::ClassInfo& classInfo() const override;
};

class BankAccounts final : public KeyedCollection<BankAccount> {
public:
    const automation::ClassInfo& classInfo() const override;
};

class DocumentDiscounts final : public KeyedCollection<DocumentDiscount> {
public:
    const automation::ClassInfo& classInfo() const override;

protected:
    // "IDNew" (exactly) asks for the first free "IDNew<n>", n = 1, 2, ...: numbers freed by
    // Remove are taken again.
    std::string prepareKey(const std::string& key) const override;
};

class Documents final : public KeyedCollection<Document> {
public:
    const automation::ClassInfo& classInfo() const override;

    // Removes every document; each lives on only where a caller still holds it.
    void clear();

    // A selected document the load could not fill: its host id and why, in the clerk's words.
    // It is not in the collection; the run names it in its report.
    struct LeftOut {
        std::string hostId;
        std::string why;
    };
    void leaveOut(std::string hostId, std::string why) { leftOut_.push_back({std::move(hostId), std::move(why)}); }
    const std::vector<LeftOut>& leftOut() const { return leftOut_; }

    // Fills the collection from the host database. The loader plugs its work in (see
    // operations.h) and reports its own failures; until it is plugged in the call raises
    // "not available".
    void load(std::int16_t documentTypeId, const automation::Variant& ids, const automation::Variant& versionZvk,
              bool getDocumentId);

private:
    std::vector<LeftOut> leftOut_;
};

}  // namespace cfdi::model
