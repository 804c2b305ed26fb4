#pragma once
// How the payment, e-wallet, price and reorder operations go on after a failure: the failing
// statement is skipped, written to the diagnostic log, and the next one runs.

#include <exception>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/diagnostics.h"
#include "platform/automation/variant.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"

namespace operations {

// Runs one step; a failure is logged under the operation's name. True when it went through.
template <class Step>
bool attempt(std::string_view operation, Step&& step) {
    try {
        std::forward<Step>(step)();
        return true;
    } catch (const std::exception& failure) {
        core::logSkippedFailure(operation, failure);
        return false;
    }
}

struct Field {
    std::string name;
    automation::Variant value;
};

// A row being written field by field: each field that cannot be written is skipped (logged)
// and the others still are.
class RowWriter {
public:
    RowWriter(db::Recordset& row, std::string_view operation) : row_(row), operation_(operation) {}

    void set(std::string_view name, const automation::Variant& value);
    void set(const std::vector<Field>& fields);
    // Saves the row; a row that cannot be saved is abandoned, so nothing of it stays behind.
    bool save();

private:
    db::Recordset& row_;
    std::string operation_;
};

// Writes the fields in order; the first that fails is raised (for writes that are all or nothing).
void writeRow(db::Recordset& row, const std::vector<Field>& fields);

// "SELECT * FROM <table> WHERE <key> is Null" opened for adding, with one new row added.
db::RecordsetRef openNewRow(db::Connection& conn, std::string_view table, std::string_view key);

}  // namespace operations
