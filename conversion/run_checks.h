#pragma once
// The checks a conversion makes before it reads anything.

#include <optional>
#include <string>
#include <string_view>

#include "conversion/host.h"
#include "platform/automation/variant.h"

namespace conversion {

enum class ModuleCheck {
    TableAndKey,  // both names of the module's list must be known
    KeyOnly,      // only the key column is tested (both are still looked up)
};

// The module's list must name its table and key column in engModules; otherwise the message
// saying so is shown and false returned.
bool moduleNamesKnown(Host& host, ModuleCheck check, std::string_view operation);

struct InvoiceKind;

// Whether a source document is already invoiced: it carries the key of an invoice of that kind
// that still exists (the mark of a deleted invoice no longer blocks the document).
bool alreadyInvoiced(db::Connection& conn, const InvoiceKind& kind, const automation::Variant& invoiceId);

// The selection's keys in plain decimal joined by ", " (empty when nothing is selected), or
// nullopt, after a message, when it is not a list of whole numbers.
std::optional<std::string> selectedKeys(const Host& host);

}  // namespace conversion
