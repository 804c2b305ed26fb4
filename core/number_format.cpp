#include "core/number_format.h"

#include "platform/automation/error.h"
#include "platform/runtime/date.h"
#include "platform/runtime/format.h"
#include "platform/runtime/utf8.h"

namespace core {

namespace {

// Character k (1-based) of today's date written with a mask of n copies of the letter.
std::u32string dateCharacter(char maskLetter, std::size_t n, std::size_t k) {
    const std::u32string text = runtime::utf8::decode(runtime::format(runtime::today(), std::string(n, maskLetter)));
    return k <= text.size() ? text.substr(k - 1, 1) : std::u32string();
}

}  // namespace

std::int32_t getNumeric(std::string_view text, int position) {
    if (position < 1) automation::raise(automation::errors::InvalidCall, "Invalid procedure call or argument");
    const std::u32string chars = runtime::utf8::decode(text);
    std::int64_t value = 0;
    for (std::size_t i = static_cast<std::size_t>(position) - 1; i < chars.size(); ++i) {
        const char32_t c = chars[i];
        if (c < U'0' || c > U'9') break;
        value = value * 10 + (c - U'0');
        if (value > INT32_MAX) automation::raiseOverflow();
    }
    return static_cast<std::int32_t>(value);
}

std::string getFormatedNumber(std::string_view format, std::string_view lastNumber, std::int32_t nextNumber) {
    const std::u32string fmt = runtime::utf8::decode(format);
    const std::u32string last = runtime::utf8::decode(lastNumber);

    std::size_t nD = 0, nM = 0, nY = 0;
    for (char32_t c : fmt) {
        nD += c == U'D';
        nM += c == U'M';
        nY += c == U'Y';
    }

    std::u32string out;
    std::size_t kD = 0, kM = 0, kY = 0;
    for (std::size_t i = 0; i < fmt.size(); ++i) {
        const char32_t c = fmt[i];
        if (c == U'D') {
            out += dateCharacter('d', nD, ++kD);
        } else if (c == U'M') {
            out += dateCharacter('m', nM, ++kM);
        } else if (c == U'Y') {
            out += dateCharacter('y', nY, ++kY);
        } else if (c == U'N' || c == U'/' || c == U'-') {
            out += c;
        } else if (i < last.size()) {
            out += last[i];
        }
    }

    const std::size_t firstN = fmt.find(U'N');
    if (firstN == std::u32string::npos)
        automation::raise(automation::errors::InvalidCall, "The number format has no counter (N)");
    std::size_t runLength = 0;
    while (firstN + runLength < fmt.size() && fmt[firstN + runLength] == U'N') ++runLength;

    std::string digits = std::to_string(nextNumber);
    if (digits.size() < runLength) digits.insert(0, runLength - digits.size(), '0');
    const std::u32string counter = runtime::utf8::decode(digits);

    // Replace runs of exactly runLength letters N, left to right, without overlap (as a text
    // replacement of "NNN" would: a longer run loses its first letters to the counter).
    const std::u32string run(runLength, U'N');
    std::u32string result;
    for (std::size_t i = 0; i < out.size();) {
        if (out.compare(i, runLength, run) == 0) {
            result += counter;
            i += runLength;
        } else {
            result += out[i++];
        }
    }
    return runtime::utf8::encode(result);
}

}  // namespace core
