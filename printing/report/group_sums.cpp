#include "printing/report/group_sums.h"

#include <charconv>
#include <cstring>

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
    // A Single is summed as the decimal it shows, not as its binary neighbour's many digits.
    if (const float* single = value.get<float>()) return runtime::singleAsDecimal(*single);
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

GroupSums::GroupSums(Sections& sections) {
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

void GroupSums::markColumns(const Record& shape, std::vector<bool>& wanted) const {
    for (const Level& level : levels_)
        for (const auto& name : level.summed)
            if (auto index = shape.fieldIndex(name); index && *index < wanted.size()) wanted[*index] = true;
}

void GroupSums::resolve(const Record& record) {
    // The types are those of the report's records.
    for (const auto& column : groupColumns_) {
        groupIndexes_.push_back(columnIndex(record, column));
        types_.push_back(record.fields()[groupIndexes_.back()].type);
    }
    parts_.resize(groupColumns_.size());
    for (Level& level : levels_)
        for (const auto& name : level.summed) {
            const auto index = record.fieldIndex(name);
            if (!index && missing_.empty()) missing_ = name;
            level.summedIndexes.push_back(index ? *index : Missing);
            level.money.push_back(index && record.fields()[*index].type == db::FieldType::Currency);
        }
    resolved_ = true;
}

void GroupSums::add(const Record& record, bool sameGroups) {
    if (levels_.empty()) return;
    if (!resolved_) {
        resolve(record);
        sameGroups = false;
    }
    if (!sameGroups) {
        for (std::size_t c = 0; c < groupColumns_.size(); ++c) {
            parts_[c].clear();
            appendGroupKeyPart(parts_[c], record.value(groupIndexes_[c]), types_[c]);
        }
        key_.clear();
        std::size_t used = 0;
        for (Level& level : levels_) {
            for (; used < level.columns; ++used) appendKeyColumn(key_, parts_[used]);
            const auto [found, added] = level.keys.try_emplace(key_, static_cast<std::uint32_t>(level.keys.size()));
            if (added) level.totals.resize(level.totals.size() + level.summed.size());
            level.rowKey = found->second;
        }
    }
    for (Level& level : levels_) {
        ColumnTotal* totals = level.totals.data() + std::size_t{level.rowKey} * level.summed.size();
        for (std::size_t f = 0; f < level.summed.size(); ++f) {
            if (level.summedIndexes[f] == Missing) continue;
            const double value = numberIn(record.value(level.summedIndexes[f]));
            if (level.money[f])
                totals[f].addMoney(value);
            else
                totals[f].add(value);
        }
    }
}

void GroupSums::start(Section& group) {
    if (!missing_.empty()) raiseUnknownSummedField(missing_);
    if (const std::size_t l = levelOf(&group); l != Missing) levels_[l].shown = levels_[l].rowKey;
}

std::size_t GroupSums::levelOf(const Section* section) const {
    for (std::size_t l = 0; l < levels_.size(); ++l)
        if (levels_[l].group == section) return l;
    return Missing;
}

bool GroupSums::later(const Section* section) const {
    const std::size_t l = levelOf(section);
    return l != Missing && levels_[l].shown.has_value();
}

void GroupSums::leave(std::size_t at, const std::string& tag, const std::string& upper, Section* section,
                      std::optional<SymbolSide> side) {
    const std::size_t level = levelOf(section);
    std::size_t spot = 0;
    while (spot < spots_.size() && (spots_[spot].tag != &tag || spots_[spot].section != section)) ++spot;
    if (spot == spots_.size()) spots_.push_back({&tag, &upper, section, level});
    holes_.push_back({at, static_cast<std::uint32_t>(spot), *levels_[level].shown});
    if (side) sides_.emplace_back(holes_.size() - 1, std::move(*side));
}

void GroupSums::show(Level& level, std::uint32_t key) {
    const ColumnTotal* totals = level.totals.data() + std::size_t{key} * level.summed.size();
    for (std::size_t f = 0; f < level.fields.size(); ++f) level.fields[f]->setTotal(totals[f].value());
}

void GroupSums::fill(std::string& out) {
    if (holes_.empty()) return;
    // The texts first, in the order of the holes, then the output is moved apart from its end
    // so that each text goes into its hole in place.
    std::string texts;
    std::vector<std::uint32_t> lengths(holes_.size());
    std::size_t side = 0;
    for (std::size_t h = 0; h < holes_.size(); ++h) {
        const Spot& spot = spots_[holes_[h].spot];
        show(levels_[spot.level], holes_[h].key);
        const SymbolSide* symbol = side < sides_.size() && sides_[side].first == h ? &sides_[side++].second : nullptr;
        const std::string text = totalTagText(*spot.tag, *spot.upper, spot.section, symbol);
        lengths[h] = static_cast<std::uint32_t>(text.size());
        texts += text;
    }
    std::size_t end = out.size(), textsEnd = texts.size();
    out.resize(out.size() + texts.size());
    for (std::size_t h = holes_.size(); h-- > 0;) {
        const std::size_t at = holes_[h].at;
        std::memmove(out.data() + at + textsEnd, out.data() + at, end - at);
        textsEnd -= lengths[h];
        std::memcpy(out.data() + at + textsEnd, texts.data() + textsEnd, lengths[h]);
        end = at;
    }
    holes_.clear();
    sides_.clear();
}

}  // namespace report
