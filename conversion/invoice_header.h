#pragma once
// Values every converted invoice header takes from subsystem-wide rules: its number, its
// partner's payment term, its due date and its amount in words.

#include <cstdint>
#include <string_view>

#include "platform/automation/variant.h"
#include "platform/runtime/date.h"

namespace db {
class Connection;
}

namespace conversion {

// The next client invoice number (no series). An empty number is stored as Null; a numbering
// failure raises, so that the invoice is not written with "Error" for a number.
automation::Variant nextInvoiceNumber(db::Connection& conn);

// The partner's payment term name (PaiementType of its row in table, found by keyField).
automation::Variant partnerPaymentTerm(db::Connection& conn, std::string_view table, std::string_view keyField,
                                       std::int32_t partnerId);

// The invoice's due date: the invoice date moved by the due-date rule of the last instalment of
// the payment term, as an order's instalments are dated (an instalment without a rule, 0 or
// Null, falls due on the invoice date). Null when the term is unknown, has no instalments, or
// its rule does not exist.
automation::Variant invoiceDueDate(db::Connection& conn, const automation::Variant& paymentTerm,
                                   runtime::Date invoiceDate);

// The amount in words that converted invoices carry, in the invoice's currency (the base
// currency when the invoice names none).
automation::Variant totalInWords(db::Connection& conn, double total, const automation::Variant& currency);

// The performance text of client invoices.
inline constexpr const char* SingleExhibition = "LA CONTRAPRESTACION SE HACE EN UNA SOLA EXHIBICIÓN";

}  // namespace conversion
