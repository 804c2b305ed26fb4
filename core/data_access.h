#pragma once
// Single values read from the host database (a column of one row, a setting) and the schema
// probes, in one way for the whole component. Every read opens a forward-only, read-only set,
// takes at most its first row and closes it before returning. The connection is passed in:
// Orrick passes the thread's `Conn`, Sellaro the connection of its host context.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/automation/variant.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"

namespace core {

// The value of one column of the first row of "SELECT <field> FROM <source> WHERE <where>".
// Source is a table name, or a whole from-clause when it holds "FROM" (capitals). Field is
// bracketed unless, upper-cased, it holds the letters "AS" (an expression with an alias); the
// column read is the alias after the last " AS " (any case) when there is one, else Field.
// Null when no row matches. Any failure is shown in an information box (in the clerk's words,
// the component's name as title) and gives Empty, except a database out of reach (held by
// another connection or process for longer than the engine waits, or its file unreadable:
// core/busy_host.h), which is raised: the operation tells it once, and reads no further. `where` is pasted as written: values
// that callers put in it are validated numbers or quoted literals (see quoteText).
automation::Variant lookupField(db::Connection* conn, std::string_view field, std::string_view source,
                                std::string_view where);

// A text as an SQL literal: in single quotes, each single quote doubled.
std::string quoteText(std::string_view text);

// The `Value` of a setting: Null when stored Null, Empty when the key is absent and on any
// failure (silently: a caller cannot tell a failure from a missing key), except one: a database
// out of reach (core/busy_host.h) raises that failure, since the setting's default must not
// stand in for its value. The settings
// table is `engParameters` (Orrick, and Sellaro's older layout) or `engParameter` (Sellaro's
// newer one).
automation::Variant getParameter(db::Connection* conn, std::string_view key,
                                 std::string_view settingsTable = "engParameters");

// The settings table a Sellaro host database has: `engParameters` (older layout) or
// `engParameter` (newer one), found by its presence, so that a host that has not told its layout,
// or told it wrongly, still has its settings read. The layout told (9 older, 10 newer, 0 not told)
// only says which is probed first, and which is read when neither probe answers (a database that
// cannot be reached: its read then fails as it will).
std::string_view sellaroSettingsTable(db::Connection* conn, std::int32_t dataStructureVersion);

// Writes a setting (adding its row when missing); an empty description is stored as Null.
// Failures are raised.
void setParameter(db::Connection* conn, std::string_view key, std::string_view value,
                  const automation::Variant& description);

// Whether "SELECT TOP 1 [field] FROM [table]" can be opened (an empty table still counts);
// names that are not plain identifiers count as missing. A database out of reach is raised, as
// by getParameter, here and in tableExists.
bool tableHasField(db::Connection* conn, std::string_view field, std::string_view table);

// Whether the set has a column of that name, letter case ignored; false for a missing or
// closed set.
bool recordsetHasField(std::string_view field, const db::Recordset* recordset);

// Whether a query on the table can be opened ("SELECT TOP 1 * FROM [table]"); false for a
// missing table, a name that is not a plain identifier and any other failure but a database
// out of reach.
bool tableExists(db::Connection* conn, std::string_view table);

// Whether a setting holds exactly the text "1": how a switch is turned on.
bool isSwitchOn(const automation::Variant& setting);

}  // namespace core
