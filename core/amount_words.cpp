#include "core/amount_words.h"

#include <cmath>

#include "core/data_access.h"
#include "core/number_words.h"
#include "core/text_edit.h"
#include "core/to_number.h"
#include "core/utf8.h"
#include "platform/runtime/format.h"
#include "platform/runtime/text.h"

namespace core {

namespace {

using automation::Variant;

bool isWholeNumberText(std::string_view text) {
    return !text.empty() && text.size() <= 9 && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// The language number as it goes into the column name: a numeric value, else 0.
std::string languageNumber(const Variant& language) {
    if (language.isEmptyOrNull()) return "0";
    if (language.isText() && !runtime::parseNumber(language.toText())) return "0";
    return runtime::numberToText(toNumber(language));
}

}  // namespace

std::string getMultiLingualText(db::Connection* conn, std::string_view id, const Variant& language) {
    const bool indented = !id.empty() && id.front() == ':';
    const std::string_view numericId = !id.empty() && (id.front() == ':' || id.front() == '?') ? id.substr(1) : id;
    if (!isWholeNumberText(numericId)) return {};
    const std::string text =
        lookupField(conn, "Language" + languageNumber(language), "engRefMultiLingual", "ID=" + std::string(numericId))
            .textOr("");
    if (text.empty()) return {};
    return indented ? "\r\n" + std::string(11, ' ') + text : text;
}

std::string documentCurrency(db::Connection* conn, const Variant& currency) {
    const std::string own = currency.isText() ? currency.toText() : std::string();
    if (!isBlank(own)) return own;
    return getParameter(conn, "Currency").textOr("");
}

std::string amountInWords(db::Connection* conn, double amount, std::string_view currencySymbol,
                          const Variant& language) {
    // A document that names no currency is in the base currency.
    const std::string symbol = documentCurrency(conn, Variant(std::string(currencySymbol)));
    currencySymbol = symbol;
    amount = std::fabs(amount);
    Variant lang = language;
    if (lang.isEmptyOrNull() || toNumber(lang) == 0) lang = getParameter(conn, "DefaultLanguage");

    const bool base = looseEquals(getParameter(conn, "Currency"), Variant(currencySymbol)).value_or(false);
    const std::string mark = base ? "M.N." : std::string(currencySymbol);

    const FragmentSource fragments = [&](int id) { return getMultiLingualText(conn, std::to_string(id), lang); };
    const std::string words = numberToWords(Variant(runtime::format(amount, "0.00")), fragments);

    std::string text;
    if (words.find("PESOS") != std::string::npos) {
        text = "(" + replaceAll(utf8::upper(words), ")", " ") + mark + ")";
    } else if (!isBlank(words)) {
        // A whole amount names its currency as one with cents does.
        text = "(" + utf8::upper(words) + " PESOS 00/100 " + mark + ")";
    }

    std::string currencyName;
    if (!base) {
        currencyName = lookupField(conn, "Currency", "engRefCurrencies", "IntlSymbol=" + quoteText(currencySymbol))
                           .textOr("");
        text = replaceAll(text, "PESOS ", currencyName + " ");
    }
    if (text.empty()) text = base ? "Cero Pesos 00/100 M.N." : "Cero " + currencyName + " 00/100";
    return text;
}

}  // namespace core
