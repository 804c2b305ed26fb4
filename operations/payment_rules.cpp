#include "operations/payment_rules.h"

#include <algorithm>
#include <optional>
#include <string>

#include "core/to_number.h"
#include "platform/locale/locale.h"
#include "platform/runtime/rounding.h"
#include "platform/runtime/text.h"

namespace operations {

PaymentSplit splitPayment(double interests, double amountReceived) {
    if (interests <= 0) return {0, amountReceived};
    if (amountReceived > interests) return {interests, addAmounts(amountReceived, -interests)};
    return {amountReceived, 0};
}

double interestWithoutVat(double interestPart, const automation::Variant& vatRate) {
    return core::toNumber(100 * interestPart / (100 + core::toNumber(vatRate)), 2);
}

int paidStatus(double balance, double paid, double total) {
    if (balance == 0) return 1;
    if (paid == 0) return 3;
    if (paid < total) return 2;
    return 4;
}

namespace {

// Decimals of the amount as written with fifteen significant digits; nullopt in exponent form.
std::optional<int> writtenDecimals(double amount) {
    const std::string text = runtime::numberToText(amount);
    if (text.find_first_of("Ee") != std::string::npos) return std::nullopt;
    const auto point = text.find(locale::current().decimalSeparator);
    if (point == std::string::npos) return 0;
    return static_cast<int>(text.size() - point - locale::current().decimalSeparator.size());
}

}  // namespace

double addAmounts(double a, double b) {
    const auto da = writtenDecimals(a), db = writtenDecimals(b);
    if (!da || !db) return a + b;
    return runtime::roundHalfAwayFromZero(a + b, std::max(*da, *db));
}

}  // namespace operations
