#pragma once
// The original's keyed collection: items in insertion order, 1-based positions, optional
// text keys matched without regard to case. The system's own collections (report sums,
// documents, items) keep their records in one of these.

#include <optional>
#include <string>
#include <vector>

#include "platform/automation/object.h"

namespace automation {

// What enumeration (dispatch identifier -4) hands out: a snapshot of the items.
class Enumerator : public Object {
public:
    explicit Enumerator(std::vector<Variant> items) : items_(std::move(items)) {}
    const ClassInfo& classInfo() const override;
    // The next item, or nullopt at the end.
    std::optional<Variant> next();
    void reset() { pos_ = 0; }

private:
    std::vector<Variant> items_;
    std::size_t pos_ = 0;
};

// Every item of an object that offers enumeration (a collection or anything with NewEnum).
std::vector<Variant> enumerate(Object& collection);

class Collection : public Object {
public:
    const ClassInfo& classInfo() const override;

    // Raises "This key is already associated with an element of this collection" for a key in use.
    void add(Variant item, const std::string& key = {});
    std::size_t count() const { return items_.size(); }
    // By 1-based position or by key; nullopt when there is none.
    std::optional<Variant> find(const Variant& indexOrKey) const;
    // As find, but raises "Subscript out of range"/"Invalid procedure call" as the original does.
    Variant item(const Variant& indexOrKey) const;
    void remove(const Variant& indexOrKey);
    void clear() { items_.clear(); }
    std::vector<Variant> values() const;

private:
    std::optional<std::size_t> position(const Variant& indexOrKey) const;
    struct Entry {
        Variant value;
        std::string key;
    };
    std::vector<Entry> items_;
};

}  // namespace automation
