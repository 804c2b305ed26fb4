#include "platform/ui/typed_date.h"

#include <cctype>
#include <vector>

#include "platform/locale/locale.h"
#include "platform/runtime/format.h"
#include "platform/runtime/text.h"

namespace ui {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isSeparator(char c) { return c == '/' || c == '-' || c == '.' || c == ' ' || c == '\t'; }

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    return text;
}

// The regional short date as a clerk reads it: "dd/mm/aaaa".
std::string spanishPattern() {
    std::string pattern = locale::current().shortDateFormat;
    for (char& c : pattern) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (c == 'y') c = 'a';
    }
    return pattern;
}

std::string howToWrite() { return "Escríbala como " + spanishPattern() + " (día, mes y año con sus cuatro cifras)."; }

TypedDate unreadable(std::string_view typed, std::string_view field) {
    return {std::nullopt, "\"" + std::string(typed) + "\" no es una fecha que se pueda leer en \"" + std::string(field) +
                              "\". " + howToWrite()};
}

TypedDate outOfRange(int year, std::string_view typed, std::string_view field) {
    return {std::nullopt, "El año " + std::to_string(year) + " de \"" + std::string(typed) + "\" en \"" +
                              std::string(field) + "\" está fuera de los que guarda la base de datos (" +
                              std::to_string(EarliestYear) + " a " + std::to_string(LatestYear) + "). " + howToWrite()};
}

// Groups of digits split at the separators; nullopt when anything else is typed.
std::optional<std::vector<std::string>> digitGroups(std::string_view text) {
    std::vector<std::string> groups;
    for (std::size_t i = 0; i < text.size();) {
        if (isSeparator(text[i])) {
            ++i;
            continue;
        }
        if (!isDigit(text[i])) return std::nullopt;
        std::string group;
        while (i < text.size() && isDigit(text[i])) group += text[i++];
        groups.push_back(group);
    }
    return groups;
}

// Digits typed without separators: day and month of two digits each, then the year, in the
// regional order.
std::vector<std::string> splitDigits(const std::string& digits, const std::string& order) {
    const std::size_t yearDigits = digits.size() - 4;
    std::vector<std::string> groups;
    std::size_t at = 0;
    for (char part : order) {
        const std::size_t size = part == 'y' ? yearDigits : 2;
        groups.push_back(digits.substr(at, size));
        at += size;
    }
    return groups;
}

int yearOf(const std::string& digits) {
    const int year = std::stoi(digits);
    if (digits.size() != 2) return year;
    return year < 30 ? 2000 + year : 1900 + year;
}

TypedDate fromParts(int day, int month, int year, std::string_view typed, std::string_view field) {
    // The day and the month tell whether this is a date at all; the year, whether it can be kept.
    if (month < 1 || month > 12 || day < 1 || day > runtime::lastDayOfMonth(year > 0 ? year : 2000, month))
        return unreadable(typed, field);
    if (year < EarliestYear || year > LatestYear) return outOfRange(year, typed, field);
    return {runtime::fromCivil(year, month, day), {}};
}

}  // namespace

TypedDate readTypedDate(std::string_view typed, std::string_view caption) {
    // A field no label names is called by its kind.
    const std::string_view field = caption.empty() ? std::string_view("Fecha") : caption;
    const std::string_view text = trimmed(typed);
    if (text.empty())
        return {std::nullopt, "Falta la fecha en \"" + std::string(field) + "\". " + howToWrite()};
    const std::string order = runtime::shortDateOrder(locale::current());
    auto groups = digitGroups(text);
    if (!groups) {
        // A month written as a word.
        const auto date = runtime::parseDate(text);
        if (!date) return unreadable(text, field);
        const auto civil = runtime::toCivil(*date);
        return fromParts(civil.day, civil.month, civil.year, text, field);
    }
    if (groups->size() == 1 && ((*groups)[0].size() == 6 || (*groups)[0].size() == 8))
        groups = splitDigits((*groups)[0], order);
    if (groups->size() != 3) return unreadable(text, field);
    for (const auto& group : *groups)
        if (group.size() > 4) return unreadable(text, field);
    // Four digits first: year, month, day, whatever the regional order.
    const std::string parts = (*groups)[0].size() == 4 ? std::string("ymd") : order;
    auto part = [&](char which) { return (*groups)[parts.find(which)]; };
    if (part('d').size() > 2 || part('m').size() > 2) return unreadable(text, field);
    return fromParts(std::stoi(part('d')), std::stoi(part('m')), yearOf(part('y')), text, field);
}

std::string dateFieldText(const automation::Variant& value) {
    if (value.isNull() || value.isEmpty()) return {};
    return runtime::format(value.toDate(), "Short Date");
}

}  // namespace ui
