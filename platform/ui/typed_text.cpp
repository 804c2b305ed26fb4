#include "platform/ui/typed_text.h"

#include <algorithm>
#include <charconv>

#include "platform/locale/locale.h"
#include "platform/runtime/utf8.h"

namespace ui {

namespace {

// The plain letter of each Latin-1 letter from U+00C0 to U+00FF, in lower case; 0 for the two
// signs among them (× and ÷), kept as they are.
constexpr char Plain[] = "aaaaaaaceeeeiiiidnooooo\0ouuuuyts"
                         "aaaaaaaceeeeiiiidnooooo\0ouuuuyty";

// A folded text's word begins at `at`: after a blank or a sign, never inside a word (bytes of
// letters outside ASCII count as letters).
bool wordBegins(const std::string& folded, std::size_t at) {
    if (at == 0) return true;
    const auto before = static_cast<unsigned char>(folded[at - 1]);
    const bool letter = before >= 0x80 || (before >= 'a' && before <= 'z') || (before >= '0' && before <= '9');
    return !letter;
}

bool beginsAWord(const std::string& entry, const std::string& wanted) {
    for (std::size_t at = entry.find(wanted); at != std::string::npos; at = entry.find(wanted, at + 1))
        if (wordBegins(entry, at)) return true;
    return false;
}

std::string_view trimmedBlanks(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// "la coma", "el punto": the separator as a clerk calls it.
std::string separatorName(const std::string& separator) {
    if (separator == ",") return "la coma";
    if (separator == ".") return "el punto";
    if (separator == " ") return "el espacio";
    return "\"" + separator + "\"";
}

std::string quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// "a", "b" o "c" (numbered: 1) "a", 4) "b" o 5) "c"); the first few only of a long run.
std::string alternatives(const std::vector<int>& candidates, const std::vector<std::string>& entries,
                         Listing listing) {
    constexpr std::size_t Shown = 5;
    std::string out;
    const std::size_t shown = std::min(candidates.size(), Shown);
    for (std::size_t i = 0; i < shown; ++i) {
        if (i > 0) out += i + 1 == shown && candidates.size() <= Shown ? " o " : ", ";
        if (listing == Listing::Numbered) out += std::to_string(candidates[i] + 1) + ") ";
        out += quoted(entries[candidates[i]]);
    }
    if (candidates.size() > Shown) out += " u otra de " + std::to_string(candidates.size() - Shown) + " más";
    return out;
}

}  // namespace

std::string foldedForSearch(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const runtime::utf8::Character c = runtime::utf8::read(text, i, runtime::utf8::Form::Loose);
        if (c.broken || c.size == 1) {
            // ASCII, or a byte that begins no whole UTF-8 character: kept, ASCII in lower case.
            const auto byte = static_cast<unsigned char>(text[i]);
            out += static_cast<char>(byte >= 'A' && byte <= 'Z' ? byte - 'A' + 'a' : byte);
            ++i;
            continue;
        }
        i += c.size;
        if (c.code >= 0xc0 && c.code <= 0xff && Plain[c.code - 0xc0] != '\0') out += Plain[c.code - 0xc0];
        else runtime::utf8::append(out, c.code);
    }
    return out;
}

TypedEntry findTypedEntry(const std::vector<std::string>& entries, std::string_view typed) {
    TypedEntry found;
    // Blanks at the ends are no part of a name: "Cuenta BBVA " is "Cuenta BBVA".
    const std::string wanted = foldedForSearch(trimmedBlanks(typed));
    if (wanted.empty()) return found;
    std::vector<std::string> folded;
    folded.reserve(entries.size());
    for (const auto& entry : entries) folded.push_back(foldedForSearch(entry));
    const auto step = [&](auto matches) {
        for (std::size_t i = 0; i < folded.size(); ++i)
            if (matches(folded[i])) found.candidates.push_back(static_cast<int>(i));
        return !found.candidates.empty();
    };
    if (step([&](const std::string& entry) { return entry == wanted; }) ||
        step([&](const std::string& entry) { return entry.starts_with(wanted); }) ||
        step([&](const std::string& entry) { return beginsAWord(entry, wanted); }))
        if (found.candidates.size() == 1) found.entry = found.candidates.front();
    return found;
}

int entryTyped(const std::vector<std::string>& entries, std::string_view typed) {
    return findTypedEntry(entries, typed).entry;
}

std::string notAnEntry(std::string_view field, std::string_view typed, const std::vector<std::string>& entries,
                       Listing listing) {
    const TypedEntry found = findTypedEntry(entries, typed);
    if (found.candidates.size() > 1) {
        const std::string meant =
            quoted(typed) + " puede ser " + alternatives(found.candidates, entries, listing) + " en la lista " + quoted(field);
        if (listing == Listing::Plain) return meant + ": escriba más de su nombre o elija la entrada en la lista.";
        // Entries of one name differ by their numbers alone.
        const bool namesakes = std::all_of(found.candidates.begin(), found.candidates.end(),
                                           [&](int entry) { return entries[entry] == entries[found.candidates.front()]; });
        return meant + (namesakes ? ": escriba el número de la que quiere." : ": escriba más de su nombre o el número de la que quiere.");
    }
    return quoted(typed) + " no está en la lista " + quoted(field) +
           ": escriba el nombre de una de sus entradas o elíjala en la lista.";
}

std::string notAnEntryShort(std::string_view typed, const std::vector<std::string>& entries) {
    if (findTypedEntry(entries, typed).candidates.size() > 1) return quoted(typed) + " es más de una entrada";
    return quoted(typed) + " no está en la lista";
}

std::optional<double> typedNumber(std::string_view typed) {
    typed = trimmedBlanks(typed);
    if (typed.empty()) return std::nullopt;
    const locale::Settings& region = locale::current();
    std::string plain;
    if (typed.front() == '-' || typed.front() == '+') {
        if (typed.front() == '-') plain += '-';
        typed.remove_prefix(1);
    }
    // The whole part: digits, grouped by three after the first group when grouped at all.
    std::size_t digits = 0, group = 0;
    bool grouped = false;
    while (!typed.empty()) {
        if (typed.front() >= '0' && typed.front() <= '9') {
            plain += typed.front();
            typed.remove_prefix(1);
            ++digits, ++group;
        } else if (!region.thousandsSeparator.empty() && typed.starts_with(region.thousandsSeparator)) {
            if (group == 0 || group > 3 || (grouped && group != 3)) return std::nullopt;
            grouped = true;
            group = 0;
            typed.remove_prefix(region.thousandsSeparator.size());
        } else {
            break;
        }
    }
    if (grouped && group != 3) return std::nullopt;
    if (!typed.empty() && typed.starts_with(region.decimalSeparator)) {
        typed.remove_prefix(region.decimalSeparator.size());
        plain += '.';
        while (!typed.empty() && typed.front() >= '0' && typed.front() <= '9') {
            plain += typed.front();
            typed.remove_prefix(1);
            ++digits;
        }
    }
    if (!typed.empty() || digits == 0) return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
    if (error != std::errc() || end != plain.data() + plain.size()) return std::nullopt;
    return value;
}

std::string numberAdvice(std::string_view typed) {
    const locale::Settings& region = locale::current();
    std::string advice = "escriba la cantidad en cifras, por ejemplo 10 o 2" + region.decimalSeparator + "5";
    const std::string& thousands = region.thousandsSeparator;
    if (!thousands.empty() && typed.find(thousands) != std::string_view::npos)
        advice += "; " + separatorName(thousands) + " solo separa los miles, de tres en tres cifras, como en 1" +
                  thousands + "500";
    return advice + ".";
}

std::string notANumber(std::string_view field, std::string_view typed) {
    if (trimmedBlanks(typed).empty() || typedNumber(typed)) return {};
    return quoted(typed) + " en " + quoted(field) + " no es un número; " + numberAdvice(typed);
}

}  // namespace ui
