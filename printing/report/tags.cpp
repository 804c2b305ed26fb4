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

std::string evaluateFormat(std::string_view tag, std::string_view upperTag, const Record& record,
                           Section* section) {
    Variant value;
    if (auto sum = upperTag.find("SUM("); sum != npos) {
        value = sumOf(section, trimBlanks(between(tag, sum + 4, ')')));
    } else {
        // Dates and numbers keep their own type, so the mask sees them as they are.
        value = record.value(afterFirst(tag, '(', ','));
        if (value.textOr("").empty()) return {};
    }
    auto comma = tag.find(',');
    auto end = tag.find(")]");
    if (comma == npos || end == npos || end < comma) throw TagFailure{};
    std::string mask(tag.substr(comma + 1, end - comma - 1));
    if (upperAscii(trimBlanks(mask)) != "SYMBOL") return formatValue(value, mask);

    std::string amount = formatValue(value, "Standard");
    std::string symbol = record.value("Symbol").textOr("");
    return record.value("Alignment").textOr("") == "R" ? amount + symbol : symbol + amount;
}

std::string evaluate(std::string_view tag, std::string_view upperTag, const Record& record, Section* section) {
    if (upperTag.find("FORMAT(") != npos) return evaluateFormat(tag, upperTag, record, section);
    if (upperTag.find("TRANSLATE(") != npos)
        return TranslateText(Variant(trimBlanks(afterFirst(tag, '(', ')'))).toLong());
    if (upperTag.find("SUM(") != npos) return runtime::numberToText(sumOf(section, trimBlanks(afterFirst(tag, '(', ')'))));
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

std::string valueOf(std::string_view tag, std::string_view upperTag, const Record& record, Section* section) {
    try {
        return replaceAll(evaluate(tag, upperTag, record, section), "\r\n", "<BR>");
    } catch (const TagFailure&) {
    } catch (const std::exception&) {
    }
    return unknownForm(tag);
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
            t.kind = evaluated ? Kind::Evaluated : tag == "[PictureSourceDocument]" ? Kind::Picture : Kind::Column;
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
        if (tag.kind == Kind::Evaluated) {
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

bool SectionText::appendTo(std::string& out, const Record& record, Section* section) const {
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
