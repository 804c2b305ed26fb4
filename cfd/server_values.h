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

// Sets a column of the server row; a value its type cannot take (a number beyond its range,
// such as the days to a due date typed a century ahead) is refused naming the document and the
// field.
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

// Refuses a row whose text the server cannot take: a value longer than its column's limit, or
// one with a character a tax document cannot carry (the rule the CFDI component applies too:
// core/fiscal_text.h), naming the document, the field and what to do. The texts the issuing
// process writes into the row are its own and not checked.
void refuseTextServerCannotTake(const db::Recordset& row, std::int32_t documentId, int line);

}  // namespace cfd
