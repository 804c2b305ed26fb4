#pragma once
// The host's settings as Sellaro reads them: from the settings table the host database has
// (`engParameters` in the older layout, `engParameter` in the newer one), whether or not the host
// has told its layout.

#include <string_view>

#include "platform/automation/variant.h"
#include "platform/db/connection.h"

namespace cfdi {

// The settings table the host database (or the given connection's) has: see
// core::sellaroSettingsTable.
std::string_view settingsTable();
std::string_view settingsTable(db::Connection* conn);

// The `Value` of the setting's row: its text, Null when stored Null, Empty when there is no such
// row and on any failure (no connection, no table) but a busy database, which raises
// (core::getParameter). Never shows anything. The host connection unless another is given.
automation::Variant getParameter(std::string_view key);
automation::Variant getParameter(std::string_view key, db::Connection* conn);

// The setting as text: Empty and Null give "".
std::string parameterText(std::string_view key);

}  // namespace cfdi
