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

// The number's shortest text after a marker letter.
void appendNumber(std::string& out, char marker, double value) {
    if (value == 0) value = 0;  // -0 equals 0
    char buffer[32];
    auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    out += marker;
    out.append(buffer, end);
}

// A value that does not read as its column's type equals only the same text.
void appendOther(std::string& out, const Variant& value) {
    out += 'X';
    out += value.textOr("");
}

void appendText(std::string& out, const Variant& value) {
    out += 'T';
    if (const std::string* text = value.get<std::string>())
        out += *text;
    else
        out += value.toText();
}

template <class Rows>
std::size_t columnIndex(const Rows& rows, const std::string& column) {
    auto index = rows.fieldIndex(column);
    if (!index) raiseUnknownField(column);
    return *index;
}

void appendDay(std::string& out, const Variant& value) {
    appendNumber(out, 'D', runtime::dateOnly(value.toDate()).serial);
}

// The key part of a value (groupKeyPart), appended to `out`: the walk makes one per row and
// group, into buffers it keeps.
void appendGroupKeyPart(std::string& out, const Variant& value, db::FieldType type) {
    if (type == db::FieldType::Binary || type == db::FieldType::Guid) return;
    if (value.isEmptyOrNull()) {
        out += '0';
        return;
    }
    const std::size_t start = out.size();
    try {
        switch (type) {
        case db::FieldType::Text:
        case db::FieldType::Memo:
            return appendText(out, value);
        case db::FieldType::Boolean:
            out += value.toBool() ? "B1" : "B0";
            return;
        case db::FieldType::Date:
            // The whole day, whether the value was stored with a time of day or without.
            return appendDay(out, value);
        case db::FieldType::Unknown:
            if (value.isText()) return appendText(out, value);
            if (value.type() == automation::VarType::Date) return appendDay(out, value);
            if (value.type() == automation::VarType::Boolean) {
                out += value.toBool() ? "B1" : "B0";
                return;
            }
            return appendNumber(out, 'N', value.toDouble());
        default:
            if (value.isText()) {
                if (auto n = runtime::parseNumber(value.toText())) return appendNumber(out, 'N', *n);
                return appendOther(out, value);
            }
            return appendNumber(out, 'N', value.toDouble());
        }
    } catch (const automation::AutomationError&) {
        out.resize(start);
        appendOther(out, value);
    }
}

// "<length>:<part>" for each group column of the key.
void appendKeyColumn(std::string& key, const std::string& part) {
    char buffer[24];
    key.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, part.size()).ptr);
    key += ':';
    key += part;
}

}  // namespace

std::string groupKeyPart(const Variant& value, db::FieldType type) {
    std::string out;
    appendGroupKeyPart(out, value, type);
    return out;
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
        level.fields = s.sums().all();
        for (const auto& field : level.fields) level.summed.push_back(trimBlanks(field->Name));
        levels_.push_back(std::move(level));
    }
}

const std::string& GroupSums::keyOf(const Record& record, std::size_t columns) {
    key_.clear();
    for (std::size_t c = 0; c < columns; ++c) {
        part_.clear();
        appendGroupKeyPart(part_, record.value(groupColumns_[c]), types_[c]);
        appendKeyColumn(key_, part_);
    }
    return key_;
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
    std::string key;
    while (rows->next()) {
        for (std::size_t c = 0; c < groupColumns_.size(); ++c) {
            parts[c].clear();
            appendGroupKeyPart(parts[c], rows->value(groupIndexes[c]), types_[c]);
        }
        key.clear();
        std::size_t used = 0;
        for (std::size_t l = 0; l < levels_.size(); ++l) {
            Level& level = levels_[l];
            for (; used < level.columns; ++used) appendKeyColumn(key, parts[used]);
            auto found = level.totals.find(key);
            if (found == level.totals.end()) found = level.totals.emplace(key, std::vector<double>()).first;
            auto& totals = found->second;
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
        const auto& fields = level.fields;
        for (std::size_t f = 0; f < fields.size(); ++f)
            fields[f]->setTotal(found == level.totals.end() ? 0.0 : found->second[f]);
        return;
    }
}

}  // namespace report
