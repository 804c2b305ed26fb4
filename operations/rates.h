#pragma once
// The interest an invoice has accrued and the factor between two currencies, as the host's own
// data give them.

#include <cstdint>
#include <string_view>

#include "platform/db/connection.h"

namespace operations {

// TotalInterests of the invoice in the host's saved query "Q-List Invoices"; 0 when it has no
// row there or no number. Not rounded.
double getInterests(db::Connection* conn, std::int32_t invoiceId);

// The Rate of `to` divided by the Rate of `from` in engRefCurrencies; 0 when either currency has
// no usable Rate or the Rate of `from` is 0. The symbols are looked up as literal values.
double getRate(db::Connection* conn, std::string_view from, std::string_view to);

// Whether the currency has a usable Rate (a number other than 0) in engRefCurrencies.
bool hasRate(db::Connection* conn, std::string_view symbol);

}  // namespace operations
