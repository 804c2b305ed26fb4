#pragma once
// Steps of the operations around their writes. A step whose failure must not stop the operation
// (filling, showing or unloading a dialog) is attempted: a failure is written to the diagnostic
// log and the next step runs, except a host database out of reach (core/busy_host.h), which no
// later step would reach either: it goes on to the call, which tells it once. The writes
// themselves are all or nothing (all_or_nothing.h): their rows are written with writeRow, which
// raises the first failure.

#include <exception>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/busy_host.h"
#include "core/diagnostics.h"
#include "platform/automation/variant.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"

namespace operations {

// Runs one step; a failure is logged under the operation's name, a host out of reach raised.
// True when it went through.
template <class Step>
bool attempt(std::string_view operation, Step&& step) {
    try {
        std::forward<Step>(step)();
        return true;
    } catch (const std::exception& failure) {
        if (core::isHostOutOfReach(failure)) throw;
        core::logSkippedFailure(operation, failure);
        return false;
    }
}

struct Field {
    std::string name;
    automation::Variant value;
};

// Writes the fields in order; the first that fails is raised (for writes that are all or nothing).
void writeRow(db::Recordset& row, const std::vector<Field>& fields);

// "SELECT * FROM <table> WHERE <key> is Null" opened for adding, with one new row added.
db::RecordsetRef openNewRow(db::Connection& conn, std::string_view table, std::string_view key);

}  // namespace operations
