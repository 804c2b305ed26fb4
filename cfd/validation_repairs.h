#pragma once
// The writes the pre-submission checks make on host data.

#include <cstdint>

#include "platform/db/connection.h"

namespace cfd {

// Removes every blank, then every hyphen, from the client's VAT and saves it.
void cleanClientTaxId(db::Connection& conn, std::int32_t clientId);

// Formats the client's postal code with the mask "00000" (a number gets leading zeros, other
// text stays) and saves it, also when it did not change.
void padClientPostalCode(db::Connection& conn, std::int32_t clientId);

// Recomputes an invoice's line totals, its Sub Total, VAT and Total from its lines, its discount
// percentage and the lines' VAT rates, all rounded to cents, and its Total letter (the new total
// in words, in the invoice's currency). One transaction: either every line and the header are
// rewritten or nothing is.
void repairInvoiceTotals(db::Connection& conn, std::int32_t invoiceId);

// Tells the user that the lines and header of an invoice the server has received disagree and
// that it is left as it is.
void reportTotalsDifferOnServer(std::int32_t invoiceId, double linesTotal, double subTotal);

}  // namespace cfd
