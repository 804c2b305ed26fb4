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
            default:
                // Eight digits and more: the millions as a number of their own.
                if (length > maxDigits) return {};
                return of(head(length - 6)) + sp + numberWord(1000000) + sp + opt(tail(6));
        }
    }

private:
    // The words of a part of the number, cleaned as a whole call would clean them.
    std::string of(long long x) {
        std::string w = words(std::to_string(x));
        if (isBlank(w)) return {};
        return std::string(trimBlanks(replaceAll(w, "  ", " ") + " "));
    }

    std::string fragment(int id) { return fragments_ ? fragments_(id) : std::string(); }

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
