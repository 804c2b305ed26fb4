#pragma once
// What a row of the CFD server database can take from the host, checked before the row is
// stored, whatever engine holds the server database (SQLite keeps no limit of its own), and
// refused in the clerk's words: the document, and the field as the clerk knows it (its caption
// and the host's field it comes from, "la razón social del cliente (Name)"), never the server's
// column or the engine's bare text.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/automation/variant.h"
#include "platform/db/recordset.h"

namespace cfd {

// The field a server column is filled from, as the clerk knows it; `line` is the position of
// the document's line for a column of a line row, 0 for the header.
std::string clerkFieldName(std::string_view serverColumn, int line);

// Sets a column of the server row. What a row can take is checked on what this upload writes,
// never on what the row held before (an earlier version stored text before these checks
// existed; a cancellation, which writes almost nothing, must still go). Refused: a text longer
// than its column's limit, or with a character a tax document cannot carry (the rule the CFDI
// component applies too: core/fiscal_text.h), and a value its type cannot take (a number beyond
// its range, such as the days to a due date typed a century ahead); naming the document, the
// field and what to do.
void putServerValue(db::Recordset& row, std::string_view column, const automation::Variant& value,
                    std::int32_t documentId, int line);

// A server row being filled, for the document's header (line 0) or one of its lines.
struct ServerRow {
    db::Recordset& row;
    std::int32_t documentId;
    int line;
    void set(std::string_view column, const automation::Variant& value) {
        putServerValue(row, column, value, documentId, line);
    }
};

}  // namespace cfd
