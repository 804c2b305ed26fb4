#pragma once
// The checks a conversion makes before it reads anything.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "conversion/host.h"

namespace conversion {

enum class ModuleCheck {
    TableAndKey,  // both names of the module's list must be known
    KeyOnly,      // only the key column is tested (both are still looked up)
};

// The module's list must name its table and key column in engModules; otherwise the message
// saying so is shown and false returned.
bool moduleNamesKnown(Host& host, ModuleCheck check, std::string_view operation);

struct InvoiceKind;

// Where a source document keeps the key of the invoice that took it.
struct InvoiceMark {
    const char* table;   // the documents' table
    const char* key;     // the document's key column
    const char* column;  // the invoice's key
};

// Whether a source document is already invoiced: its mark, read from its row when asked, names
// an invoice of that kind that exists and is not marked deleted (`Deleted`, where the invoices'
// table has that column). The mark of an invoice deleted or gone no longer holds the document.
bool alreadyInvoiced(db::Connection& conn, const InvoiceKind& kind, const InvoiceMark& mark, std::int32_t documentId);

// The selection's keys in plain decimal joined by ", " (empty when nothing is selected), or
// nullopt, after a message, when it is not a list of whole numbers.
std::optional<std::string> selectedKeys(const Host& host);

}  // namespace conversion
