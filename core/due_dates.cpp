#include "core/due_dates.h"

#include <string>

#include "core/data_access.h"
#include "core/thread_state.h"
#include "platform/automation/error.h"

namespace core {

namespace {

using automation::Variant;

bool isPositive(const Variant& v) {
    if (v.isEmptyOrNull()) return false;
    return looseCompare(v, Variant(0)).value_or(0) > 0;
}

}  // namespace

runtime::Date getDatePaiement2008(db::Connection* conn, runtime::Date documentDate, std::int32_t ruleId) {
    auto rule = requireConnection(conn).openRecordset("SELECT * FROM [tvDuedatePaiement] WHERE [DueDatePaiementID]=" +
                                                      std::to_string(ruleId));
    if (rule->eof()) return NoDueDate;
    const std::int32_t period = rule->value("DueDatePaiementPeriod").toLong();
    const std::int32_t count = rule->value("DueDatePaiementNbr").toLong();
    const Variant endOfMonth = rule->value("DuedatePaiementForceEndOfMonth");
    rule->close();

    runtime::Date due;
    switch (period) {
        case 1: due = runtime::addDays(documentDate, count); break;
        case 2: due = runtime::addWeeks(documentDate, count); break;
        case 3: due = runtime::addMonths(documentDate, count); break;
        default:
            automation::raise(automation::errors::InvalidCall,
                              "La condición de vencimiento " + std::to_string(ruleId) + " tiene el periodo " +
                                  std::to_string(period) +
                                  ", que no es 1 (días), 2 (semanas) ni 3 (meses); corríjala en las condiciones de "
                                  "pago y vuelva a intentar.");
    }
    if (!endOfMonth.isEmptyOrNull() && endOfMonth.toBool()) {
        const auto civil = runtime::toCivil(due);
        return runtime::addDays(runtime::fromCivil(civil.year, civil.month + 1, 1), -1);
    }
    return runtime::dateOnly(due);
}

runtime::Date createOrderPaymentSchedule(db::Connection* conn, db::Recordset& order) {
    const Variant termName = order.value("PaiementType");
    if (termName.isEmptyOrNull() || termName.toText().empty()) return NoDueDate;

    const Variant termId = lookupField(conn, "TermID", "tvTerms", "TermName=" + quoteText(termName.toText()));
    const Variant orderId = order.value("OrderID");
    if (!isPositive(orderId) || !isPositive(termId)) return NoDueDate;

    db::Connection& c = requireConnection(conn);
    auto payments = c.openRecordset("SELECT * FROM [tvClientOrderPayments] WHERE OrderPaymentID is Null",
                                    db::CursorKind::Keyset, db::LockKind::Optimistic);
    auto instalments = c.openRecordset("SELECT * FROM [tvTermDetails] WHERE TermID=" + std::to_string(termId.toLong()));

    const Variant orderDate = order.value("DateOrder");
    const Variant total = order.value("Total");
    runtime::Date last = NoDueDate;
    std::int32_t partiality = 0;
    for (; !instalments->eof(); instalments->moveNext()) {
        ++partiality;
        const Variant rule = instalments->value("DueDatePaiementID");
        const Variant percentage = instalments->value("TermDetailPerc");
        const bool onOrderDate = rule.isEmptyOrNull() || looseEquals(rule, Variant(0)).value_or(false);
        const Variant due = onOrderDate ? orderDate
                                        : Variant(getDatePaiement2008(conn, orderDate.toDate(), rule.toLong()));
        const Variant amount = total.isNull() || percentage.isNull()
                                   ? Variant::null()
                                   : Variant(total.toDouble() * percentage.toDouble() / 100);

        payments->addNew();
        payments->setValue("OrderID", orderId);
        payments->setValue("DatePaiement", due);
        payments->setValue("Porcentage", percentage);
        payments->setValue("Amount", amount);
        payments->setValue("Partiality", Variant(partiality));
        payments->update();
        last = due.isEmptyOrNull() ? NoDueDate : due.toDate();
    }
    instalments->close();
    payments->close();
    return last;
}

}  // namespace core
