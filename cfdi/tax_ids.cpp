#include "cfdi/tax_ids.h"

#include <string>

#include "core/utf8.h"
#include "platform/runtime/utf8.h"

namespace cfdi {

namespace {

constexpr char32_t EnyeUpper = U'\u00D1';

// The classes a position may hold.
enum Class : unsigned {
    Letter = 1,    // A to Z
    Enye = 2,      // Ñ
    Ampersand = 4, // &
    Digit = 8,     // 0 to 9
    LetterA = 16,  // A only
};

bool inClass(char32_t c, unsigned classes) {
    if ((classes & Letter) && c >= U'A' && c <= U'Z') return true;
    if ((classes & Enye) && c == EnyeUpper) return true;
    if ((classes & Ampersand) && c == U'&') return true;
    if ((classes & Digit) && c >= U'0' && c <= U'9') return true;
    if ((classes & LetterA) && c == U'A') return true;
    return false;
}

template <std::size_t N>
bool matches(const std::u32string& text, const unsigned (&form)[N]) {
    if (text.size() != N) return false;
    for (std::size_t i = 0; i < N; ++i)
        if (!inClass(text[i], form[i])) return false;
    return true;
}

constexpr unsigned D = Digit;
constexpr unsigned DL = Digit | Letter;
constexpr unsigned DA = Digit | LetterA;

constexpr unsigned person[13] = {Letter | Enye | Ampersand, Letter | Enye, Letter, Letter | Enye,
                                 D, D, D, D, D, D, DL, DL, DA};
constexpr unsigned companyA[12] = {Letter | Ampersand | Enye, Letter | Ampersand | Enye, Letter | Enye,
                                   D, D, D, D, D, D, DL, DL, DA};
constexpr unsigned companyB[12] = {Letter | Ampersand | Enye, Letter | Enye, Letter | Ampersand | Enye,
                                   D, D, D, D, D, D, DL, DL, DA};

}  // namespace

bool validRfc(std::string_view rfc) {
    std::u32string cleaned;
    for (char32_t c : runtime::utf8::decode(core::utf8::upper(rfc)))
        if (c != U'-' && c != U' ') cleaned += c;
    return matches(cleaned, person) || matches(cleaned, companyA) || matches(cleaned, companyB);
}

}  // namespace cfdi
