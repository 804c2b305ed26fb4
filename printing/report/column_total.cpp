#include "printing/report/column_total.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string_view>

namespace report {

namespace {

constexpr int MoneyDecimals = 4;
constexpr double MoneyScale = 10000;
// Beyond this a value's ten-thousandths no longer fit the whole-number total.
constexpr double MoneyLimit = 9.0e14;
// Powers of ten up to 1e22 are exact doubles; a value with more decimals is never rounded.
constexpr int MostDecimals = 22;
constexpr int Unrounded = -1;
// The significant digits a report shows of a number.
constexpr int ShownDigits = 15;
// Below this a scaled total is still a whole number apart from its rounding errors.
constexpr double Exactly = 4503599627370496.0;  // 2^52

constexpr std::array<double, MostDecimals + 1> powersOfTen = [] {
    std::array<double, MostDecimals + 1> powers{};
    double p = 1;
    for (auto& power : powers) {
        power = p;
        p *= 10;
    }
    return powers;
}();

// The decimals of the value's text as a report shows it, to 15 significant digits ("1.5e-07"
// carries 8); Unrounded past MostDecimals. A value computed in the query, 0.1 * 3 or an amount
// times 1.16, lies a digit or two past those: it shows, and so carries, the decimals of its
// factors, not its binary remainder.
int decimalsOfText(double value) {
    char text[40];
    const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::general, ShownDigits).ptr;
    std::string_view shown(text, static_cast<std::size_t>(end - text));
    int exponent = 0;
    if (const auto e = shown.find('e'); e != std::string_view::npos) {
        std::string_view digits = shown.substr(e + 1);
        if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
        std::from_chars(digits.data(), digits.data() + digits.size(), exponent);
        shown = shown.substr(0, e);
    }
    const auto dot = shown.find('.');
    const int fraction = dot == std::string_view::npos ? 0 : static_cast<int>(shown.size() - dot - 1);
    const int decimals = fraction - exponent;
    if (decimals > MostDecimals) return Unrounded;
    return decimals < 0 ? 0 : decimals;
}

// The most decimals of `known` (the values added before) and of the value.
int decimalsCarried(double value, int known) {
    if (known == Unrounded || !std::isfinite(value)) return known;
    // Most values carry no more decimals than those before them: the value is then the double
    // nearest to itself rounded to that many.
    const double scale = powersOfTen[static_cast<std::size_t>(known)];
    if (std::round(value * scale) / scale == value) return known;
    const int own = decimalsOfText(value);
    return own == Unrounded || own > known ? own : known;
}

double roundedTo(double total, int decimals) {
    if (decimals == Unrounded) return total;
    const double scale = powersOfTen[static_cast<std::size_t>(decimals)];
    const double scaled = total * scale;
    if (!(std::fabs(scaled) < Exactly)) return total;
    return std::round(scaled) / scale;
}

}  // namespace

void ColumnTotal::addMoney(double value) {
    if (!(std::fabs(value) < MoneyLimit)) return add(value);
    const auto units = static_cast<std::int64_t>(std::llround(value * MoneyScale));
    std::int64_t next = 0;
    if (__builtin_add_overflow(units_, units, &next)) {
        // Past what ten-thousandths can count: the rest goes as other numbers do.
        add(static_cast<double>(units_) / MoneyScale);
        units_ = units;
        return;
    }
    units_ = next;
}

void ColumnTotal::add(double value) {
    decimals_ = decimalsCarried(value, decimals_);
    // Neumaier's compensated sum: what each addition rounds away is kept and added back at the
    // end, so that the total does not depend on the order of its rows.
    const double next = sum_ + value;
    compensation_ += std::fabs(sum_) >= std::fabs(value) ? (sum_ - next) + value : (value - next) + sum_;
    sum_ = next;
}

double ColumnTotal::value() const {
    const double money = static_cast<double>(units_) / MoneyScale;
    const double others = sum_ + compensation_;
    double total = money;
    if (others != 0) {
        const int decimals = units_ == 0 || decimals_ == Unrounded ? decimals_ : std::max(decimals_, MoneyDecimals);
        total = roundedTo(money + others, decimals);
    }
    return total == 0 ? 0.0 : total;  // no negative zero
}

}  // namespace report
