#include "cfd/validation_repairs.h"

#include <string>

#include "core/amount_words.h"
#include "core/component.h"
#include "core/to_number.h"
#include "platform/ui/message_box.h"
#include "platform/runtime/format.h"
#include "platform/runtime/text.h"

namespace cfd {

using automation::Variant;

namespace {

double round2(const Variant& value) { return core::toNumber(value, 2); }

std::string removeAll(std::string text, char c) {
    std::erase(text, c);
    return text;
}

// Opens one column of the client's row for update; nullptr when the client has no row.
db::RecordsetRef clientColumn(db::Connection& conn, const char* column, std::int32_t clientId) {
    auto row = conn.openRecordset("SELECT [" + std::string(column) + "] FROM tvClients WHERE ClientID=" +
                                      std::to_string(clientId),
                                  db::CursorKind::ForwardOnly, db::LockKind::Optimistic);
    if (row->eof()) return nullptr;
    return row;
}

}  // namespace

void cleanClientTaxId(db::Connection& conn, std::int32_t clientId) {
    auto row = clientColumn(conn, "VAT", clientId);
    if (!row) return;
    const Variant vat = row->value("VAT");
    // A client without a tax id has already been refused; Null stays Null.
    if (!vat.isNull()) row->setValue("VAT", removeAll(removeAll(vat.toText(), ' '), '-'));
    row->update();
    row->close();
}

void padClientPostalCode(db::Connection& conn, std::int32_t clientId) {
    auto row = clientColumn(conn, "InvAddZipCode", clientId);
    if (!row) return;
    const Variant zip = row->value("InvAddZipCode");
    Variant formatted = zip;
    if (!zip.isEmptyOrNull()) {
        if (const auto number = runtime::parseNumber(zip.toText())) formatted = runtime::format(*number, "00000");
    }
    row->setValue("InvAddZipCode", formatted);
    row->update();
    row->close();
}

void repairInvoiceTotals(db::Connection& conn, std::int32_t invoiceId) {
    const std::string id = std::to_string(invoiceId);
    // It reads before it writes: with the write lock from the start, another user's run waits
    // for it rather than failing on it.
    db::Transaction transaction(conn);

    double sum = 0;
    double vat = 0;
    auto lines = conn.openRecordset("SELECT * FROM tvInvoicesItems WHERE InvoiceID=" + id, db::CursorKind::ForwardOnly,
                                    db::LockKind::Optimistic);
    for (; !lines->eof(); lines->moveNext()) {
        const double quantity = core::toNumber(lines->value("Quantity"));
        const double total = quantity != 0 ? round2(quantity * core::toNumber(lines->value("Price Unit")))
                                           : round2(lines->value("Total"));
        lines->setValue("Total", total);
        sum += total;
        vat += round2(core::toNumber(lines->value("VATPerc")) * total / 100);
        lines->update();
    }
    lines->close();

    auto header = conn.openRecordset("SELECT * FROM tvInvoices WHERE InvoiceID=" + id, db::CursorKind::ForwardOnly,
                                     db::LockKind::Optimistic);
    if (!header->eof()) {
        const double discountPercent = core::toNumber(header->value("Discount"));
        const double discount = round2(sum * discountPercent / 100);
        const double netVat = round2(vat * (100 - discountPercent) / 100);
        const double total = round2(sum - discount + netVat);
        header->setValue("Sub Total", sum);
        header->setValue("VAT", netVat);
        header->setValue("Total", total);
        // The words must say the same amount as the figure the server receives.
        header->setValue("Total letter", core::amountInWords(&conn, total, header->value("Currency").textOr("")));
        header->update();
    }
    header->close();
    transaction.commit();
}

void reportTotalsDifferOnServer(std::int32_t invoiceId, double linesTotal, double subTotal) {
    ui::inform("La factura ID" + std::to_string(invoiceId) +
                   " ya está en el servidor de CFD y no se modifica: la suma de sus líneas (" +
                   runtime::format(linesTotal, "0.00") +
                   ") no coincide con su subtotal (" + runtime::format(subTotal, "0.00") + ")",
               core::componentName());
}

}  // namespace cfd
