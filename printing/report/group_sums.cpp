#include "printing/report/group_sums.h"

#include <charconv>
#include <cmath>

#include "platform/automation/error.h"
#include "platform/runtime/date.h"
#include "platform/runtime/text.h"
#include "printing/report/text_search.h"

namespace report {

using automation::Variant;

namespace {

double numberIn(const Variant& value) {
    if (value.isEmptyOrNull()) return 0;
    if (value.isText()) return runtime::parseNumber(value.toText()).value_or(0);
    return value.toDouble();
}

std::string numberKey(double value) {
    if (value == 0) value = 0;  // -0 equals 0
    char buffer[32];
    auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return std::string("N") + std::string(buffer, end);
}

// A value that does not read as its column's type equals only the same text.
std::string otherKey(const Variant& value) { return "X" + value.textOr(""); }

template <class Rows>
std::size_t columnIndex(const Rows& rows, const std::string& column) {
    auto index = rows.fieldIndex(column);
    if (!index) raiseUnknownField(column);
    return *index;
}

std::string dayKey(const Variant& value) {
    return "D" + numberKey(runtime::dateOnly(value.toDate()).serial).substr(1);
}

}  // namespace

std::string groupKeyPart(const Variant& value, db::FieldType type) {
    if (type == db::FieldType::Binary || type == db::FieldType::Guid) return {};
    if (value.isEmptyOrNull()) return "0";
    try {
        switch (type) {
        case db::FieldType::Text:
        case db::FieldType::Memo:
            return "T" + value.toText();
        case db::FieldType::Boolean:
            return value.toBool() ? "B1" : "B0";
        case db::FieldType::Date:
            // The whole day, whether the value was stored with a time of day or without.
            return dayKey(value);
        case db::FieldType::Unknown:
            if (value.isText()) return "T" + value.toText();
            if (value.type() == automation::VarType::Date) return dayKey(value);
            if (value.type() == automation::VarType::Boolean) return value.toBool() ? "B1" : "B0";
            return numberKey(value.toDouble());
        default:
            if (value.isText()) {
                if (auto n = runtime::parseNumber(value.toText())) return numberKey(*n);
                return otherKey(value);
            }
            return numberKey(value.toDouble());
        }
    } catch (const automation::AutomationError&) {
        return otherKey(value);
    }
}

GroupSums::GroupSums(db::Database& database, std::string sql, Sections& sections)
    : database_(database), sql_(std::move(sql)) {
    for (std::size_t i = 0; i < sections.count(); ++i) {
        Section& s = sections[i];
        if (s.GroupType != GroupSection) continue;
        groupColumns_.push_back(s.FieldGroup);
        if (!s.hasSums()) continue;
        Level level;
        level.group = &s;
        level.columns = groupColumns_.size();
        for (const auto& field : s.sums().all()) level.summed.push_back(trimBlanks(field->Name));
        levels_.push_back(std::move(level));
    }
}

std::string GroupSums::keyOf(const Record& record, std::size_t columns) const {
    std::string key;
    for (std::size_t c = 0; c < columns; ++c) {
        const std::string part = groupKeyPart(record.value(groupColumns_[c]), types_[c]);
        key += std::to_string(part.size());
        key += ':';
        key += part;
    }
    return key;
}

void GroupSums::gather(const Record& current) {
    // The types are those of the report's records, as the current record shows them.
    for (const auto& column : groupColumns_) types_.push_back(current.fields()[columnIndex(current, column)].type);

    auto rows = database_.readRows("SELECT * FROM (" + sql_ + ")");
    std::vector<std::size_t> groupIndexes;
    for (const auto& column : groupColumns_) groupIndexes.push_back(columnIndex(*rows, column));
    std::vector<std::vector<std::size_t>> summedIndexes;
    for (const auto& level : levels_) {
        std::vector<std::size_t> indexes;
        for (const auto& name : level.summed) indexes.push_back(columnIndex(*rows, name));
        summedIndexes.push_back(std::move(indexes));
    }

    std::vector<std::string> parts(groupColumns_.size());
    while (rows->next()) {
        for (std::size_t c = 0; c < groupColumns_.size(); ++c)
            parts[c] = groupKeyPart(rows->value(groupIndexes[c]), types_[c]);
        std::string key;
        std::size_t used = 0;
        for (std::size_t l = 0; l < levels_.size(); ++l) {
            Level& level = levels_[l];
            for (; used < level.columns; ++used) {
                key += std::to_string(parts[used].size());
                key += ':';
                key += parts[used];
            }
            auto& totals = level.totals[key];
            totals.resize(level.summed.size(), 0.0);
            for (std::size_t f = 0; f < level.summed.size(); ++f) totals[f] += numberIn(rows->value(summedIndexes[l][f]));
        }
    }
    gathered_ = true;
}

void GroupSums::compute(Section& group, const Record& current) {
    if (!gathered_) gather(current);
    for (Level& level : levels_) {
        if (level.group != &group) continue;
        auto found = level.totals.find(keyOf(current, level.columns));
        auto fields = group.sums().all();
        for (std::size_t f = 0; f < fields.size(); ++f)
            fields[f]->setTotal(found == level.totals.end() ? 0.0 : found->second[f]);
        return;
    }
}

}  // namespace report
