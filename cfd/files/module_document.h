#pragma once
// A document of the host list the user is looking at: its table and key column come from the
// list's module, its status and kind from its row.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/db/connection.h"

namespace cfd::files {

struct ModuleTable {
    std::string table;  // tvInvoices; empty when the module names none
    std::string key;    // InvoiceID

    // "<key>=<id>", the condition that finds one document.
    std::string condition(std::int32_t id) const;
};

ModuleTable moduleTable(db::Connection* conn, std::int32_t moduleId);

// The document's CFDStatusID as a number: Null, a missing row and a failed read count as 0.
double documentStatus(db::Connection* conn, const std::string& table, const std::string& key, std::int32_t id);
double documentStatus(db::Connection* conn, const ModuleTable& module, std::int32_t id);

// The document type of a row of a module's table: 5 for tvInvoices, 6 or 7 for tvCreditNotes by
// the note's TypeNote, 8 for tvHonoraryNotes; nullopt for any other table.
std::optional<std::int16_t> documentTypeOfTable(db::Connection* conn, const std::string& table, std::int32_t id);

// The one document of a selection that holds no comma, through the one selection check: a text
// that is not a whole number is refused with its message under the title (nullopt).
std::optional<std::int32_t> singleSelection(const std::string& allIds, std::string_view title);

}  // namespace cfd::files
