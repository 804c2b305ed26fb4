#pragma once
// The fields of one row to add or update, in the order they are written. The host's triggers
// and defaults may depend on that order, so the lists keep it rather than a map.

#include <string>
#include <vector>

#include "platform/automation/variant.h"

namespace db {
class Recordset;
}

namespace conversion {

struct FieldValue {
    std::string name;
    automation::Variant value;
    // The line's Quantity times its Price Unit, both read back from the row as stored: the
    // column type decides their precision, and the total must agree with what it shows.
    bool quantityTimesPrice = false;
};

using FieldValues = std::vector<FieldValue>;

inline FieldValue quantityTimesPriceTotal() { return FieldValue{"Total", {}, true}; }

// Writes each field into the current row of the set, in order.
void writeFields(db::Recordset& row, const FieldValues& fields);

}  // namespace conversion
