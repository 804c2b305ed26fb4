#pragma once
// The sections a report template is cut into: the report section (header and footer), one
// section per group (header and footer bodies) and the detail row.

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "printing/report/sum_fields.h"

namespace report {

enum GroupType : int { ReportSection = 1, GroupSection = 2, DetailSection = 3 };

struct Section {
    std::string Key;
    std::string Name;       // "Report", "DETAIL" or the group name as written in its marker
    int GroupType = 0;
    std::string TextHeader;  // report header, group header body or detail body
    std::string TextFooter;  // report footer or group footer body
    std::string FieldGroup;  // the group's column; empty for the report and detail sections
    std::string LastData;    // the group's value when its header was last emitted

    // The group's running totals, made empty on first use.
    report::SumFields& sums();
    bool hasSums() const { return sums_ && sums_->count() > 0; }

private:
    std::shared_ptr<report::SumFields> sums_;
};

// Sections in insertion order; the order is the order of the report walk. Keys are compared
// without regard to case.
class Sections {
public:
    // Raises when sKey is already used.
    Section& add(const std::string& key, const std::string& sKey = {});
    // nullptr when there is none.
    Section* item(std::string_view key);
    std::size_t count() const { return items_.size(); }

    // 0-based position, for walking the sections both ways.
    Section& operator[](std::size_t i) { return *items_[i].section; }

private:
    struct Entry {
        std::string key;
        std::unique_ptr<Section> section;
    };
    std::vector<Entry> items_;
    std::unordered_map<std::string, std::size_t> byKey_;  // the key in capitals -> position
};

}  // namespace report
