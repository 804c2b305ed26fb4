#pragma once
// Payment terms: a term is a named list of instalments, each a percentage of the total due
// after some days, weeks or months (optionally at the end of that month).

#include <cstdint>

#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/runtime/date.h"

namespace core {

// The zero date (day 0) stands for "no due date".
inline constexpr runtime::Date NoDueDate{0};

// The date of a due-date rule of tvDuedatePaiement applied to `documentDate`, without time of
// day; NoDueDate when the rule does not exist. Raises on a failing read or an unknown period.
runtime::Date getDatePaiement2008(db::Connection* conn, runtime::Date documentDate, std::int32_t ruleId);

// Writes the instalments of the order's payment term (its `PaiementType` names a tvTerms row)
// into tvClientOrderPayments and returns the due date of the last one; NoDueDate when nothing
// is written. `order` is positioned on a row with PaiementType, OrderID, DateOrder and Total.
// An instalment without a rule (0 or Null) falls due on the order date. Raises on failure;
// rows already saved stay saved.
runtime::Date createOrderPaymentSchedule(db::Connection* conn, db::Recordset& order);

}  // namespace core
