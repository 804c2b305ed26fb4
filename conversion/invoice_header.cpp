#include "conversion/invoice_header.h"

#include <string>

#include "core/amount_words.h"
#include "core/busy_host.h"
#include "core/data_access.h"
#include "core/due_dates.h"
#include "core/numbering.h"
#include "core/to_number.h"
#include "platform/automation/error.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"

namespace conversion {

using automation::Variant;

Variant nextInvoiceNumber(db::Connection& conn) {
    std::string number;
    try {
        number = core::docNumber2008(&conn, "Invoice");
    } catch (const std::exception& failure) {
        // A host out of reach is told as such, naming its file.
        if (core::isHostOutOfReach(failure)) throw;
        automation::raise(automation::errors::ObjectError, "No se pudo obtener el siguiente número de factura.");
    }
    if (number.empty()) return Variant::null();
    return number;
}

Variant partnerPaymentTerm(db::Connection& conn, std::string_view table, std::string_view keyField,
                           std::int32_t partnerId) {
    return core::lookupField(&conn, "PaiementType", table, std::string(keyField) + "=" + std::to_string(partnerId));
}

Variant invoiceDueDate(db::Connection& conn, const Variant& paymentTerm, runtime::Date invoiceDate) {
    const std::string term = paymentTerm.textOr();
    if (term.empty()) return Variant::null();
    const Variant termId = core::lookupField(&conn, "TermID", "tvTerms", "TermName=" + core::quoteText(term));
    if (termId.isEmptyOrNull() || core::toNumber(termId) <= 0) return Variant::null();

    auto instalments = conn.openRecordset(
        "SELECT * FROM [tvTermDetails] WHERE TermID=" + std::to_string(static_cast<std::int32_t>(core::toNumber(termId))));
    if (instalments->eof()) return Variant::null();
    instalments->moveLast();
    const Variant rule = instalments->value("DueDatePaiementID");
    instalments->close();

    const auto ruleId = static_cast<std::int32_t>(core::toNumber(rule));
    if (ruleId == 0) return runtime::dateOnly(invoiceDate);
    const runtime::Date due = core::getDatePaiement2008(&conn, invoiceDate, ruleId);
    if (due == core::NoDueDate) return Variant::null();
    return due;
}

Variant totalInWords(db::Connection& conn, double total, const Variant& currency) {
    return core::amountInWords(&conn, total, core::documentCurrency(&conn, currency));
}

}  // namespace conversion
