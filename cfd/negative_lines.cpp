#include "cfd/negative_lines.h"

#include <cmath>

#include "cfd/document_tables.h"
#include "cfd/values.h"
#include "core/amount_words.h"
#include "core/component.h"
#include "core/data_access.h"
#include "core/thread_state.h"
#include "core/to_number.h"
#include "platform/automation/clerk_words.h"
#include "platform/automation/error.h"
#include "platform/db/recordset.h"
#include "platform/ui/message_box.h"

namespace cfd {

using automation::Variant;

namespace {

double roundTo(double value, int decimals) { return core::toNumber(Variant(value), decimals); }

int unitPriceDecimals(db::Connection* conn) {
    const double setting = core::toNumber(core::getParameter(conn, "PMUnitPriceDecimal"));
    // Unset, zero and the meaningless negative or huge values all mean cents.
    if (setting <= 0 || setting > 15) return 2;
    return static_cast<int>(std::lround(setting));
}

[[noreturn]] void refuse(std::int32_t documentId, const std::string& reason) {
    automation::raise(automation::errors::ObjectError,
                      "No se modificó el documento " + std::to_string(documentId) + ": " + reason);
}

void fold(db::Connection* conn, std::int16_t documentType, std::int32_t documentId) {
    db::Connection& host = core::requireConnection(conn);
    const std::string header = headerQuery(documentType, documentId);
    const std::string lines = linesQuery(documentType, documentId, false);
    const int decimals = unitPriceDecimals(conn);

    db::Transaction transaction(host);
    auto head = host.openRecordset(header, db::CursorKind::ForwardOnly, db::LockKind::Optimistic);
    if (head->eof()) return;
    if (isWithServer(head->value("CFDStatusID"), head->value("CFDStatusCancelledID")))
        refuse(documentId, "ya está en el servidor de CFD.");
    if (head->value("Currency").isNull()) refuse(documentId, "no tiene divisa para escribir el total en letras.");
    const double discountPercent = core::toNumber(head->value("Discount"));

    double folded = 0;
    double sum = 0;
    double vat = 0;
    auto rows = host.openRecordset(lines, db::CursorKind::ForwardOnly, db::LockKind::Optimistic);
    for (; !rows->eof(); rows->moveNext()) {
        const Variant total = rows->value("Total");
        if (!total.isNull() && core::toNumber(total) < 0) {
            folded += std::fabs(core::toNumber(total));
            rows->deleteCurrent();
            if (rows->eof()) break;  // the set counts as ended once no row of it is left
            continue;
        }
        const double price = roundTo(core::toNumber(rows->value("Price Unit")), decimals);
        rows->setValue("Price Unit", price);
        const double lineTotal = roundTo(core::toNumber(rows->value("Quantity")) * price, 2);
        rows->setValue("Total", lineTotal);
        sum += lineTotal;
        vat += roundTo(((100 - discountPercent) / 100) * lineTotal * core::toNumber(rows->value("VATPerc")) / 100, 2);
        rows->update();
    }
    rows->close();
    // The new discount percentage is the discount over the kept lines: without a positive amount
    // it has no meaning, and the total would be negative (its words without the sign).
    if (sum <= 0) refuse(documentId, "no le quedan líneas con importe.");

    const double discount = folded + roundTo(sum * discountPercent / 100, 2);
    const double subTotal = roundTo(sum, 2);
    double retentions = 0;
    if (head->hasField("RetencionIVAAmount") && head->hasField("RetencionISRAmount"))
        retentions = core::toNumber(head->value("RetencionIVAAmount")) + core::toNumber(head->value("RetencionISRAmount"));
    const double total = subTotal + vat - discount - retentions;
    // Folded lines larger than the kept ones: a negative total has no amount in words.
    if (total < 0) refuse(documentId, "sus líneas negativas suman más que el resto del documento.");
    head->setValue("Sub Total", subTotal);
    head->setValue("Total", total);
    head->setValue("Total Letter", core::amountInWords(conn, total, head->value("Currency").toText()));
    head->setValue("Discount", roundTo(discount * 100 / sum, 2));
    head->update();
    head->close();
    transaction.commit();
}

}  // namespace

void removeDocNegativeItems(db::Connection* conn, std::int16_t documentType, std::int32_t documentId) {
    try {
        fold(conn, documentType, documentId);
    } catch (const std::exception& failure) {
        ui::inform(clerkWords(failure), core::componentName());
    }
}

}  // namespace cfd
