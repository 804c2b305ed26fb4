#pragma once
// Totals of a group: the report's query run again, limited to the rows that share the current
// record's values of this group's column and of every group before it.

#include <string>

#include "platform/db/database.h"
#include "printing/report/section.h"

namespace report {

// Sets the Total of every SumField of group from the rows of
//   SELECT * FROM (<sql>) WHERE <one condition per group column up to group>
// A condition follows the column's type in the current record: texts and numbers compare
// equal (as a parameter, never pasted), a date matches the whole day, a Null value matches
// Null; binary and GUID columns add none. A Null or non-numeric value adds nothing.
void computeGroupSums(db::Database& database, const std::string& sql, Sections& sections, Section& group,
                      const db::Recordset& current);

}  // namespace report
