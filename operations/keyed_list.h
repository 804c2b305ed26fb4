#pragma once
// The collections of the reorder window and the purchase orders (clsProducts, clsDocuments,
// clsDocumentItems): records in the order they were added, reached by position (from 1) or by
// text key, letter case ignored.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/automation/collection.h"

namespace operations {

class KeyedList {
public:
    // Adds under the key (none when empty). The key "IDNew" stands for the first of ID-1, ID-2,
    // ... that is free; the key used is returned. A key in use raises the collection's error.
    std::string add(automation::ObjectRef record, std::string key);
    // The record at that position or under that key; nullptr when there is none.
    automation::ObjectRef find(const automation::Variant& indexOrKey) const;
    // As find, but raises the collection's error when there is none.
    automation::ObjectRef item(const automation::Variant& indexOrKey) const;
    void remove(const automation::Variant& indexOrKey);  // raises when there is none
    std::size_t count() const { return records_.count(); }
    void clear() { records_.clear(); }
    std::vector<automation::Variant> values() const { return records_.values(); }

    // Typed access for the records of one class.
    template <class T>
    std::shared_ptr<T> at(const automation::Variant& indexOrKey) const {
        return std::dynamic_pointer_cast<T>(find(indexOrKey));
    }
    template <class T>
    std::vector<std::shared_ptr<T>> all() const {
        std::vector<std::shared_ptr<T>> out;
        for (const auto& value : values()) out.push_back(std::dynamic_pointer_cast<T>(value.toObject()));
        return out;
    }

private:
    automation::Collection records_;
};

// The enumeration member's result over the records.
automation::Variant enumerator(const KeyedList& list);

}  // namespace operations
