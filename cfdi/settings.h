#pragma once
// The host's settings as Sellaro reads them: `engParameters` in the older layout, `engParameter`
// in the newer one (also while the host has not told the layout, as for the document tables).

#include <string_view>

#include "platform/automation/variant.h"
#include "platform/db/connection.h"

namespace cfdi {

// The settings table of the context's layout.
std::string_view settingsTable();

// The `Value` of the setting's row: its text, Null when stored Null, Empty when there is no such
// row and on any failure (no connection, no table) but a busy database, which raises
// (core::getParameter). Never shows anything. The host connection unless another is given.
automation::Variant getParameter(std::string_view key);
automation::Variant getParameter(std::string_view key, db::Connection* conn);

// The setting as text: Empty and Null give "".
std::string parameterText(std::string_view key);

}  // namespace cfdi
