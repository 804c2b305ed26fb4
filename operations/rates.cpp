#include "operations/rates.h"

#include <string>

#include "core/data_access.h"
#include "core/to_number.h"

namespace operations {

namespace {

double currencyRate(db::Connection* conn, std::string_view symbol) {
    return core::toNumber(core::lookupField(conn, "Rate", "engRefCurrencies", "IntlSymbol=" + core::quoteText(symbol)));
}

}  // namespace

bool hasRate(db::Connection* conn, std::string_view symbol) { return currencyRate(conn, symbol) != 0; }

double getInterests(db::Connection* conn, std::int32_t invoiceId) {
    return core::toNumber(core::lookupField(conn, "TotalInterests", "Q-List Invoices", "invoiceID=" + std::to_string(invoiceId)));
}

double getRate(db::Connection* conn, std::string_view from, std::string_view to) {
    const double fromRate = currencyRate(conn, from);
    const double toRate = currencyRate(conn, to);
    if (fromRate == 0) return 0;
    return toRate / fromRate;
}

}  // namespace operations
