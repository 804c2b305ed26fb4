#pragma once
// The running totals of one report group: SumFields holds one SumField per summed column.
// Both are public, creatable classes of the report component.

#include <memory>
#include <string>
#include <vector>

#include "platform/automation/collection.h"
#include "platform/automation/object.h"

namespace report {

class SumField : public automation::Object {
public:
    const automation::ClassInfo& classInfo() const override;

    std::string Key;
    std::string Name;  // the data column that is summed

    // The total is a number; it becomes text only when a report prints it.
    double total() const { return total_; }
    void setTotal(double value) { total_ = value; }
    // What the Total property accepts: Null counts as 0, numbers and numeric text as their
    // value; other text is a type mismatch.
    void setTotal(const automation::Variant& value);

private:
    double total_ = 0;
};

class SumFields : public automation::Object {
public:
    const automation::ClassInfo& classInfo() const override;

    // A new entry with Key = key and a total of 0, kept under sKey when sKey is not empty.
    // A collection key that is already used raises.
    std::shared_ptr<SumField> add(const std::string& key, const std::string& sKey = {});
    // By 1-based position or by key (letter case ignored); nullptr when there is none.
    std::shared_ptr<SumField> item(const automation::Variant& indexOrKey) const;
    std::size_t count() const { return items_.count(); }
    void remove(const automation::Variant& indexOrKey) { items_.remove(indexOrKey); }
    std::vector<std::shared_ptr<SumField>> all() const;

private:
    automation::Collection items_;
};

}  // namespace report
