#pragma once
// Names that come from data (a table or key column read from a settings table) enter SQL text
// only through here: a name that is not a plain identifier is refused, never pasted.

#include <string>
#include <string_view>

namespace db {

// Letters, digits, "_", and blanks or "-" inside the name (not at either end); it begins with a
// letter or "_"; letters beyond ASCII count as letters. At most 64 bytes.
bool isPlainName(std::string_view name);

// The name in brackets ("[tvInvoices]"), ready for a statement in the Access dialect. Raises
// automation::AutomationError (db::errors::InvalidName) for a name that is not plain, quoting
// the name in the description.
std::string quoteName(std::string_view name);

}  // namespace db
