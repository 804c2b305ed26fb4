#include "printing/report/tags.h"

#include <unordered_map>

#include "platform/runtime/format.h"
#include "platform/runtime/text.h"
#include "platform/ui/message_box.h"
#include "printing/report/report_state.h"
#include "printing/report/text_search.h"
#include "printing/report/translate.h"

namespace report {

using automation::Variant;
using automation::VarType;

namespace {

struct TagFailure {};

// The part of tag between the first `open` and the first `close` after it.
std::string between(std::string_view tag, std::size_t from, char close) {
    auto end = tag.find(close, from);
    if (end == npos) throw TagFailure{};
    return std::string(tag.substr(from, end - from));
}

std::string afterFirst(std::string_view tag, char open, char close) {
    auto start = tag.find(open);
    if (start == npos) throw TagFailure{};
    return between(tag, start + 1, close);
}

double sumOf(Section* section, const std::string& column) {
    if (!section) throw TagFailure{};
    if (auto f = section->sums().item(Variant(column))) return f->total();
    for (const auto& f : section->sums().all())
        if (equalsNoCase(trimBlanks(f->Name), column)) return f->total();
    throw TagFailure{};
}

std::string formatValue(const Variant& value, std::string_view mask) {
    switch (value.type()) {
        case VarType::Date: return runtime::format(value.toDate(), mask);
        case VarType::String: {
            const std::string& text = *value.get<std::string>();
            if (auto n = runtime::parseNumber(text)) return runtime::format(*n, mask);
            if (auto d = runtime::parseDate(text)) return runtime::format(*d, mask);
            return text;
        }
        default: return runtime::format(value.toDouble(), mask);
    }
}

// The mask of a FORMAT tag: what stands between its first comma and its ")]".
std::string maskOf(std::string_view tag) {
    auto comma = tag.find(',');
    auto end = tag.find(")]");
    if (comma == npos || end == npos || end < comma) throw TagFailure{};
    return std::string(tag.substr(comma + 1, end - comma - 1));
}

bool isSymbolMask(std::string_view mask) { return upperAscii(trimBlanks(mask)) == "SYMBOL"; }

SymbolSide symbolSideOf(const Record& record) {
    return {record.value("Symbol").textOr(""), record.value("Alignment").textOr("") == "R"};
}

// The value through the mask; a SYMBOL mask is "Standard" with the record's symbol beside it.
std::string formatted(const Variant& value, std::string_view mask, const SymbolSide* side) {
    if (!isSymbolMask(mask)) return formatValue(value, mask);
    if (!side) throw TagFailure{};
    std::string amount = formatValue(value, "Standard");
    return side->after ? amount + side->symbol : side->symbol + amount;
}

// A tag shows its group's total where evaluate would read one: a FORMAT of a SUM, or a SUM
// that is neither formatted nor translated.
bool showsTotal(std::string_view upperTag) {
    if (upperTag.find("FORMAT(") != npos) return upperTag.find("SUM(") != npos;
    return upperTag.find("TRANSLATE(") == npos && upperTag.find("SUM(") != npos;
}

// The record's symbol when the tag's mask asks for it.
std::optional<SymbolSide> sideFor(std::string_view tag, std::string_view upperTag, const Record& record) {
    if (upperTag.find("FORMAT(") == npos || !isSymbolMask(maskOf(tag))) return std::nullopt;
    return symbolSideOf(record);
}

std::string evaluateTotal(std::string_view tag, std::string_view upperTag, Section* section, const SymbolSide* side) {
    if (upperTag.find("FORMAT(") == npos)
        return runtime::numberToText(sumOf(section, trimBlanks(afterFirst(tag, '(', ')'))));
    const Variant total = sumOf(section, trimBlanks(between(tag, upperTag.find("SUM(") + 4, ')')));
    return formatted(total, maskOf(tag), side);
}

std::string evaluateFormat(std::string_view tag, const Record& record) {
    // Dates and numbers keep their own type, so the mask sees them as they are.
    const Variant value = record.value(afterFirst(tag, '(', ','));
    if (value.textOr("").empty()) return {};
    const std::string mask = maskOf(tag);
    if (!isSymbolMask(mask)) return formatValue(value, mask);
    const SymbolSide side = symbolSideOf(record);
    return formatted(value, mask, &side);
}

std::string evaluate(std::string_view tag, std::string_view upperTag, const Record& record, Section* section) {
    if (showsTotal(upperTag)) {
        const auto side = sideFor(tag, upperTag, record);
        return evaluateTotal(tag, upperTag, section, side ? &*side : nullptr);
    }
    if (upperTag.find("FORMAT(") != npos) return evaluateFormat(tag, record);
    if (upperTag.find("TRANSLATE(") != npos)
        return TranslateText(Variant(trimBlanks(afterFirst(tag, '(', ')'))).toLong());
    const std::string& images = reportState().URLImages;
    if (tag == "[PictureSourceDocument]" && !images.empty()) {
        std::string path = record.value("PictureSourceDocument").textOr("");
        if (path.empty()) return {};
        return images + path.substr(path.rfind('\\') == npos ? 0 : path.rfind('\\') + 1);
    }
    return record.value(tag.substr(1, tag.size() - 2)).textOr("");
}

std::string unknownForm(std::string_view tag) {
    std::string inner;
    for (char c : tag)
        if (c != '[' && c != ']') inner.push_back(c);
    return "??" + inner + "??";
}

// What a tag's evaluation gives, its line breaks as "<BR>"; a tag that cannot be evaluated
// shows its own text between "??".
template <class Evaluation>
std::string guarded(std::string_view tag, Evaluation&& evaluation) {
    try {
        return replaceAll(evaluation(), "\r\n", "<BR>");
    } catch (const TagFailure&) {
    } catch (const std::exception&) {
    }
    return unknownForm(tag);
}

std::string valueOf(std::string_view tag, std::string_view upperTag, const Record& record, Section* section) {
    return guarded(tag, [&] { return evaluate(tag, upperTag, record, section); });
}

// Appends a value's text with its line breaks as "<BR>".
void appendWithBreaks(std::string& out, std::string_view text) {
    for (std::size_t at = text.find("\r\n"); at != npos; at = text.find("\r\n")) {
        out.append(text.substr(0, at));
        out.append("<BR>");
        text.remove_prefix(at + 2);
    }
    out.append(text);
}

}  // namespace

std::string totalTagText(std::string_view tag, std::string_view upper, Section* section, const SymbolSide* side) {
    return guarded(tag, [&] { return evaluateTotal(tag, upper, section, side); });
}

SectionText::SectionText(std::string_view text, const Record& shape) : text_(text) {
    std::unordered_map<std::string_view, std::size_t> known;  // a tag's text -> its index
    std::size_t pos = 0;
    for (auto start = text.find('['); start != npos; start = text.find('[', pos)) {
        auto end = text.find(']', start);
        if (end == npos) {
            unclosed_ = std::string(text.substr(start, 40));
            return;
        }
        std::string_view tag = text.substr(start, end - start + 1);
        const auto [found, added] = known.emplace(tag, tags_.size());
        const std::size_t index = found->second;
        if (added) {
            Tag t;
            t.text = std::string(tag);
            t.upper = upperAscii(tag);
            const std::string& upperTag = t.upper;
            const bool evaluated = upperTag.find("FORMAT(") != npos || upperTag.find("TRANSLATE(") != npos ||
                                   upperTag.find("SUM(") != npos;
            t.kind = showsTotal(upperTag) ? Kind::Total
                     : evaluated          ? Kind::Evaluated
                     : tag == "[PictureSourceDocument]" ? Kind::Picture
                                                        : Kind::Column;
            if (!evaluated) t.column = shape.fieldIndex(tag.substr(1, tag.size() - 2));
            tags_.push_back(std::move(t));
        }
        pieces_.push_back({pos, start - pos, index});
        pos = end + 1;
    }
    pieces_.push_back({pos, text.size() - pos, std::nullopt});
    evaluated_.resize(tags_.size());
}

bool SectionText::markColumns(std::vector<bool>& wanted) const {
    for (const Tag& tag : tags_) {
        if (tag.kind == Kind::Picture) return false;
        if (tag.kind == Kind::Evaluated || tag.kind == Kind::Total) {
            // Only a total, formatted or not, leaves the record alone (a symbol is the record's).
            const bool total = tag.upper.find("SUM(") != npos && tag.upper.find("SYMBOL") == npos;
            const bool format = tag.upper.find("FORMAT(") != npos;
            if (format ? !total : tag.upper.find("TRANSLATE(") == npos && !total) return false;
            continue;
        }
        if (tag.column && *tag.column < wanted.size()) wanted[*tag.column] = true;
    }
    return true;
}

void SectionText::appendColumn(std::string& out, const Tag& tag, const Record& record) const {
    std::string_view value;
    try {
        if (!tag.column) raiseUnknownField(tag.text);
        value = record.text(*tag.column);
    } catch (const std::exception&) {
        out.append(unknownForm(tag.text));
        return;
    }
    appendWithBreaks(out, value);
}

void SectionText::leaveTotal(std::string& out, const Tag& tag, const Record& record, Section* section,
                             LaterTotals& later) const {
    std::optional<SymbolSide> side;
    try {
        side = sideFor(tag.text, tag.upper, record);
    } catch (const TagFailure&) {
        out.append(unknownForm(tag.text));
        return;
    } catch (const std::exception&) {
        out.append(unknownForm(tag.text));
        return;
    }
    later.leave(out.size(), tag.text, tag.upper, section, std::move(side));
}

bool SectionText::appendTo(std::string& out, const Record& record, Section* section, LaterTotals* later) const {
    if (unclosed_) {
        ui::inform("La plantilla tiene una etiqueta sin cerrar: falta el \"]\" de \"" + *unclosed_ + "\".", "Brantly");
        return false;
    }
    for (auto& value : evaluated_) value.reset();
    for (const Piece& piece : pieces_) {
        out.append(text_, piece.start, piece.length);
        if (!piece.tag) continue;
        const Tag& tag = tags_[*piece.tag];
        if (tag.kind == Kind::Column || (tag.kind == Kind::Picture && reportState().URLImages.empty())) {
            appendColumn(out, tag, record);
            continue;
        }
        if (tag.kind == Kind::Total && later && later->later(section)) {
            leaveTotal(out, tag, record, section, *later);
            continue;
        }
        auto& value = evaluated_[*piece.tag];
        if (!value) value = valueOf(tag.text, tag.upper, record, section);
        out.append(*value);
    }
    return true;
}

std::optional<std::string> ReplaceTags(std::string_view text, const Record& record, Section* section) {
    std::string out;
    if (!SectionText(text, record).appendTo(out, record, section)) return std::nullopt;
    return out;
}

}  // namespace report
