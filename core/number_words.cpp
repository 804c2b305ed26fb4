#include "core/number_words.h"

#include <cmath>
#include <cstdio>
#include <string_view>

#include "core/text_edit.h"
#include "core/to_number.h"
#include "platform/runtime/format.h"

namespace core {

namespace {

constexpr std::string_view smallWords[] = {
    "cero",       "uno",          "dos",         "tres",       "cuatro",      "cinco",       "seis",
    "siete",      "ocho",         "nueve",       "diez",       "once",        "doce",        "trece",
    "catorce",    "quince",       "dieciseis",   "diecisiete", "dieciocho",   "diecinueve",  "veinte",
    "veintiuno",  "veintidos",    "veintitres",  "veinticuatro", "veinticinco", "veintiseis", "veintisiete",
    "veintiocho", "veintinueve",  "treinta"};

constexpr std::string_view tensWords[] = {"cuarenta", "cincuenta", "sesenta", "setenta", "ochenta", "noventa"};

constexpr std::string_view hundredWords[] = {"ciento",        "doscientos", "trescientos",
                                             "cuatrocientos", "quinientos", "seiscientos",
                                             "setecientos",   "ochocientos", "novecientos"};

constexpr std::size_t maxDigits = 15;  // beyond this a double no longer holds every digit

// What a fragment reads when the host has no translation for it.
std::string fixedFragment(int id) {
    switch (id) {
        case HundredTextId: return "cien";
        case OneMillionTextId: return "un millón";
        case TensJoinerTextId: return "y";
    }
    return {};
}

class Speller {
public:
    explicit Speller(const FragmentSource& fragments) : fragments_(fragments) {}

    // The words of a whole number given by its decimal digits (no leading zeros but for "0").
    std::string words(const std::string& s) {
        const std::size_t length = s.size();
        const auto head = [&](std::size_t n) { return std::stoll(s.substr(0, n)); };
        const auto tail = [&](std::size_t n) { return std::stoll(s.substr(length - n)); };
        const auto opt = [&](long long x) { return x != 0 ? of(x) : std::string(); };
        const std::string sp = " ";
        const long long n = std::stoll(s);

        switch (length) {
            case 1: return numberWord(static_cast<std::int32_t>(n));
            case 2: {
                std::string w = numberWord(static_cast<std::int32_t>(n));
                if (!w.empty()) return w;
                return numberWord(static_cast<std::int32_t>(n / 10 * 10)) + sp + fragment(TensJoinerTextId) + sp +
                       numberWord(static_cast<std::int32_t>(n % 10));
            }
            case 3:
                if (n == 100) return fragment(HundredTextId);
                return numberWord(static_cast<std::int32_t>(head(1) * 100)) + sp + opt(tail(2));
            case 4:
                if (head(1) == 1) return numberWord(1000) + sp + opt(tail(3));
                return numberWord(static_cast<std::int32_t>(head(1))) + sp + numberWord(1000) + sp + opt(tail(3));
            case 5:
            case 6: return of(head(length - 3)) + sp + numberWord(1000) + sp + opt(tail(3));
            case 7:
                if (head(1) == 1) return fragment(OneMillionTextId) + sp + opt(tail(6));
                return numberWord(static_cast<std::int32_t>(head(1))) + sp + numberWord(1000000) + sp + opt(tail(6));
            case 8:
            case 9:
            case 10:
            case 11:
            case 12:
                // Up to twelve digits the millions are a number of their own ("mil millones").
                return of(head(length - 6)) + sp + numberWord(1000000) + sp + opt(tail(6));
            default:
                // A million millions is a billion ("un billón", "dos billones").
                if (length > maxDigits) return {};
                if (head(length - 12) == 1) return std::string(OneBillion) + sp + opt(tail(12));
                return of(head(length - 12)) + sp + std::string(Billions) + sp + opt(tail(12));
        }
    }

private:
    static constexpr std::string_view OneBillion = "un billón";
    static constexpr std::string_view Billions = "billones";

    // The words of a part of the number, cleaned as a whole call would clean them.
    std::string of(long long x) {
        std::string w = words(std::to_string(x));
        if (isBlank(w)) return {};
        return std::string(trimBlanks(replaceAll(w, "  ", " ") + " "));
    }

    // The host's translation of a fragment, or the fixed words where it has none.
    std::string fragment(int id) {
        std::string text = fragments_ ? fragments_(id) : std::string();
        return isBlank(text) ? fixedFragment(id) : text;
    }

    const FragmentSource& fragments_;
};

}  // namespace

std::string numberWord(std::int32_t value) {
    if (value >= 0 && value <= 30) return std::string(smallWords[value]);
    if (value >= 40 && value <= 90 && value % 10 == 0) return std::string(tensWords[value / 10 - 4]);
    if (value >= 100 && value <= 900 && value % 100 == 0) return std::string(hundredWords[value / 100 - 1]);
    if (value == 1000) return "mil";
    if (value == 1000000) return "millones";
    return {};
}

std::string numberToWords(const automation::Variant& number, const FragmentSource& fragments) {
    std::string text;
    try {
        text = number.textOr("");
    } catch (...) {
        text.clear();  // an object or the like reads as no number
    }
    const double value = toNumber(automation::Variant(replaceAll(text, ",", ".")));

    std::string tail;
    const double whole = std::floor(value);
    const double fraction = (value - whole) * 100;
    if (fraction > 0) {
        const double cents = toNumber(automation::Variant(fraction), 2);
        tail = "PESOS " + runtime::format(cents, "00") + "/100)";
    }

    if (!std::isfinite(whole) || std::fabs(whole) >= 1e15) return {};
    char digits[32];
    std::snprintf(digits, sizeof digits, "%.0f", whole);
    if (digits[0] == '-') return {};  // the callers pass absolute amounts

    Speller speller(fragments);
    const std::string words = speller.words(digits);
    if (isBlank(words)) return {};
    return replaceAll(std::string(trimBlanks(replaceAll(words, "  ", " ") + " " + tail)), "pesos", "PESOS");
}

}  // namespace core
