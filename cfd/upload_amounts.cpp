// The amount and tax columns of an issue upload. The order of the arithmetic is the server's
// contract: the transferred VAT is rounded to cents, the other totals are not.
#include "cfd/document_tables.h"
#include "cfd/upload_document.h"
#include "cfd/values.h"
#include "core/documents.h"
#include "core/to_number.h"
#include "platform/db/connection.h"

namespace cfd {

using automation::Variant;

namespace {

// Reads a column as a number through core::toNumber with no rounding argument, unlike the
// two-decimal reads in transferredVat and itemsTotalByVATRate.
double number(const db::Recordset& row, std::string_view column) { return core::toNumber(row.value(column)); }

// The VAT transferred at a rate: the base times the rate's factor, less the document's global
// discount, in cents.
double transferredVat(double base, double factor, double discountPercent) {
    // Only this result is rounded to cents. Example: base 1000, factor 0.16 and discount 10 give
    // 1000 × 0.16 × 90 / 100 = 144.00.
    return core::toNumber(Variant(base * factor * (100 - discountPercent) / 100), 2);
}

}  // namespace

db::Recordset& documentLines(UploadDocument& u) {
    // The first call opens the lines by the document's type and id, forward-only and read-only,
    // and keeps them in u.lines. Later calls rewind that same recordset unless it is empty (both
    // bof and eof), so every caller starts from the first line.
    if (!u.lines)
        u.lines = u.host.openRecordset(linesQueryByKey(u.type), db::CursorKind::ForwardOnly, db::LockKind::ReadOnly,
                                       {Variant(u.id)});
    else if (!u.lines->bof() || !u.lines->eof())
        u.lines->moveFirst();
    return *u.lines;
}

double itemsTotalByVATRate(UploadDocument& u, std::int16_t rate) {
    db::Recordset& lines = documentLines(u);
    const bool withIeps = lines.hasField("IEPSPerc");
    double sum = 0;
    for (; !lines.eof(); lines.moveNext()) {
        // The line's VAT percent is rounded to 2 decimals before it is compared with the whole
        // rate, so a stored 16.00 matches 16.
        if (core::toNumber(lines.value("VATPerc"), 2) != rate) continue;
        const double total = number(lines, "Total");
        // With an IEPSPerc column the base includes the line's IEPS: a total of 200 at 8% adds
        // 216.
        sum += withIeps ? total + total * number(lines, "IEPSPerc") / 100 : total;
    }
    return sum;
}

void writeAmounts(UploadDocument& u) {
    db::Recordset& doc = u.document;
    u.set("CurrencyCode", doc.value("Currency").textOr(""));
    // A rate of 0 is sent as 1 rather than divided; a rate of 20 is sent as 0.05.
    const double rate = number(doc, "Rate");
    u.set("Rate", rate == 0 ? 1.0 : 1.0 / rate);  // the server takes the inverse of the host's rate
    const double subTotal = number(doc, "Sub Total");
    u.set("SubTotal", subTotal);
    u.set("Total", number(doc, "Total"));
    u.set("TotalLetter", doc.value("Total letter"));
    // A document without a Discount column counts as undiscounted, so transferredVat keeps the
    // whole base.
    const double discountPercent = doc.hasField("Discount") ? number(doc, "Discount") : 0;

    if (u.type == core::DocumentType::Invoice || u.type == core::DocumentType::FeeReceipt) {
        double vat4 = 0, vat23 = 0, isr10 = 0;
        // When isNumber matches the retention percent to 4, the amount goes to the 4 column; in
        // every other case it goes to the 23 column.
        if (isNumber(doc.value("RetencionIVAPerc"), 4))
            vat4 = number(doc, "RetencionIVAAmount");
        else
            vat23 = number(doc, "RetencionIVAAmount");
        if (isNumber(doc.value("RetencionISRPerc"), 10)) isr10 = number(doc, "RetencionISRAmount");
        u.set("RetencionFederalIVA4", vat4);
        u.set("RetencionFederalIVA23", vat23);
        u.set("RetencionFederalISR10", isr10);
        u.set("TotalRetentions", core::toNumber(Variant(vat4 + vat23 + isr10)));  // fixed at 15 decimals
    }

    const bool invoice = u.type == core::DocumentType::Invoice;
    const double iepsAmount = invoice ? number(doc, "IEPSAmount") : 0;
    u.set("IEPSAmount", iepsAmount);
    u.set("IEPSPercent", invoice ? number(doc, "IEPSPerc") : 0.0);
    // Each call rereads the lines through documentLines, which rewinds them. The 15 and 10 columns
    // are always sent as 0.
    const double vat16 = transferredVat(itemsTotalByVATRate(u, 16), 0.16, discountPercent);
    const double vat11 = transferredVat(itemsTotalByVATRate(u, 11), 0.11, discountPercent);
    u.set("TrasladosFederalIVA16", vat16);
    u.set("TrasladosFederalIVA15", 0.0);
    u.set("TrasladosFederalIVA11", vat11);
    u.set("TrasladosFederalIVA10", 0.0);
    u.set("TrasladosFederalIVA0", itemsTotalByVATRate(u, 0) * 0);
    // The IEPS amount, which is 0 outside invoices, is added to the two rounded VAT amounts, and
    // the sum itself is not rounded.
    u.set("TOTALTrasladosFederales", vat16 + vat11 + iepsAmount);
    // The global discount is an unrounded percentage of the subtotal: a subtotal of 1000 at 10
    // gives 100.
    u.set("ImporteGlobalDescuento", subTotal * discountPercent / 100);
}

}  // namespace cfd
