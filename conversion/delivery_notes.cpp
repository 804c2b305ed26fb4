// Delivery notes into invoices: client delivery notes into client invoices and supplier
// delivery notes into supplier invoices. One invoice per partner gathers the delivered
// quantities of all its notes, one line per product, unit price and (where the lines keep it)
// line discount; each note is marked with the invoice that took it.

#include <string>

#include "conversion/comments_text.h"
#include "conversion/conversions.h"
#include "conversion/delivery_totals.h"
#include "conversion/field_values.h"
#include "conversion/invoice_header.h"
#include "conversion/invoice_run.h"
#include "conversion/run_checks.h"
#include "core/component.h"
#include "core/data_access.h"
#include "core/to_number.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/ui/message_box.h"

namespace conversion {

namespace {

using automation::Variant;

// What tells the client side from the supplier side.
struct DeliverySide {
    const char* operation;
    InvoiceKind kind;
    const char* partnerField;  // ClientID, SupplierID
    const char* partnerTable;  // where the partner's payment term is
    const char* partnerWord;   // names the partner in messages
    const char* orders;
    const char* notes;
    const char* deliveries;
    const char* orderItems;
    bool supplier;
};

constexpr DeliverySide ClientSide{"ConvertClDeliveriesToInvoice",
                                  ClientInvoice,
                                  "ClientID",
                                  "tvClients",
                                  "cliente",
                                  "tvClientOrders",
                                  "tvClientOrderSendingNote",
                                  "tvClientOrderDelivery",
                                  "tvClientOrdersItems",
                                  false};

// The notes table of purchase orders really is spelled with one "s" after "Order".
constexpr DeliverySide SupplierSide{"ConvertSupDeliveriesToInvoice",
                                    SupplierInvoice,
                                    "SupplierID",
                                    "tvSuppliers",
                                    "proveedor",
                                    "tvSupplierOrders",
                                    "tvSupplierOrdersendingNote",
                                    "tvSupplierOrderDelivery",
                                    "tvSupplierOrdersItems",
                                    true};

class DeliveryConversion {
public:
    explicit DeliveryConversion(Host& host, const DeliverySide& side)
        : side_(side), run_(host, side.kind, side.operation) {
        // Lines keep their product during the run, to gather deliveries of the same product.
        run_.setFinishing([this](std::int32_t invoiceId) {
            run_.conn().execute(std::string("UPDATE ") + side_.kind.lineTable +
                                " SET StockID=Null WHERE InvoiceID=" + std::to_string(invoiceId));
        });
    }

    void convert(const std::string& keys) {
        const std::string o = side_.orders, n = side_.notes;
        CommentsText invoicedNotes("");  // the note numbers, joined as in comments
        if (!keys.empty())
            run_.forEachSource(
                "SELECT " + o + ".*, " + n + ".SendingNoteID, " + n + ".InvoiceIDGlobalized" + " FROM " + o +
                    " INNER JOIN " + n + " ON " + o + ".OrderID = " + n + ".OrderID" + " WHERE " + n +
                    ".SendingNoteID In (" + keys + ")" + " ORDER BY " + o + "." + side_.partnerField + ", " + n +
                    ".OrderID, " + n + ".SendingNoteID;",
                [&](const db::Recordset& note) {
                    const auto noteId = static_cast<std::int32_t>(core::toNumber(note.value("SendingNoteID")));
                    const std::string document = "la remisión " + std::to_string(noteId);
                    const auto place = run_.place(note.value(side_.partnerField), document);
                    if (place == InvoiceRun::Place::PassedOver) return;
                    // A note that an invoice already took is not invoiced a second time.
                    const auto invoiced = run_.invoicedAlready(document, [&] {
                        return alreadyInvoiced(run_.conn(), side_.kind,
                                               {side_.notes, "SendingNoteID", "InvoiceIDGlobalized"}, noteId);
                    });
                    if (!invoiced) return;  // given up, and shown
                    if (*invoiced) {
                        invoicedNotes.add(note.value("SendingNoteID"));
                        return;
                    }
                    if (place == InvoiceRun::Place::NewInvoice) {
                        totals_ = DeliveryTotals();
                        comments_ = CommentsText("Remisiones No.");
                        run_.begin(std::string("del ") + side_.partnerWord + " " + std::to_string(run_.partner()),
                                   [&] { startInvoice(note); });
                    }
                    run_.step([&] { addNote(note); });
                });
        run_.end();
        if (!invoicedNotes.text().empty())
            ui::inform("Estas remisiones ya están facturadas y no se facturan de nuevo: " + invoicedNotes.text(),
                       core::componentName());
    }

private:
    void startInvoice(const db::Recordset& note) {
        db::Connection& conn = run_.conn();
        const Variant number = side_.supplier ? Variant::null() : nextInvoiceNumber(conn);
        const Variant now = runtime::now();
        const Variant term = partnerPaymentTerm(conn, side_.partnerTable, side_.partnerField, run_.partner());
        const Variant dueDate = run_.dueDate(term, now.toDate());
        db::Recordset& header = run_.addHeaderRow();
        // Both sides take the same fields from the note and its partner's term, and mark the
        // invoice as gathered the same way; the fields around them are each side's own.
        const FieldValues fromNote{{"Currency", note.value("Currency")},
                                   {"Discount", 0},
                                   {"ProjectID", note.value("ProjectID")},
                                   {"Language", note.value("Language")},
                                   {"DateDocDelivery", now},
                                   {"PaiementType", term},
                                   {"PaiementDueDate", dueDate},
                                   {"StaffID", note.value("StaffID")}};
        const FieldValues gathered{{"Title", "Globalización de Pedidos"},
                                   {"StatusPaid", 3},
                                   {"Globalized", true},
                                   {"Comments", comments_.text()}};
        if (side_.supplier) {
            const Variant invoiceNo = header.value("InvoiceNo");
            writeFields(header, {{"SeriesInvoiceNumber", Variant::null()},
                                 {"InvoiceNumber", Variant::null()},
                                 {"InvoiceNo", invoiceNo.isText() && invoiceNo.textOr().empty() ? Variant::null()
                                                                                                  : invoiceNo},
                                 {"SupplierID", run_.partner()},
                                 {"DateCreation", now},
                                 {"DateInvoice", now}});
            writeFields(header, fromNote);
            writeFields(header, {{"Rate", 1}, {"BranchID", Variant::null()}});
        } else {
            writeFields(header, {{"SeriesInvoiceNumber", Variant::null()},
                                 {"InvoiceNumber", number},
                                 {"ClientID", run_.partner()},
                                 {"Date Creation", now},
                                 {"Date Invoice", now}});
            writeFields(header, fromNote);
            writeFields(header, {{"PerformanceType", SingleExhibition},
                                 {"Rate", 1},
                                 {"BranchID", Variant::null()},
                                 {"Ticket", 0}});
        }
        writeFields(header, gathered);
    }

    std::string deliveredLinesSql(std::int32_t noteId, bool withDiscount) const {
        const std::string d = side_.deliveries, i = side_.orderItems, n = side_.notes;
        return "SELECT " + d + ".Quantity, " + d + ".StockID, " + i + ".Description, " + i + ".[Price Unit], " + i +
               ".Key, " + (side_.supplier ? "" : i + ".CostPrice, ") + i + ".VATPerc" +
               (withDiscount ? ", DiscountPerc" : "") + " FROM (" + d + " INNER JOIN " + i + " ON (" + d +
               ".StockID = " + i + ".StockID) AND (" + d + ".OrderID = " + i + ".OrderID)) INNER JOIN " + n +
               " ON (" + n + ".OrderID = " + d + ".OrderID) AND (" + d + ".SendingNoteID = " + n +
               ".SendingNoteID)" + " Where " + d + ".SendingNoteID =" + std::to_string(noteId) + " ORDER BY " + i +
               ".LineNbr";
    }

    void addNote(const db::Recordset& note) {
        db::Connection& conn = run_.conn();
        const auto noteId = static_cast<std::int32_t>(core::toNumber(note.value("SendingNoteID")));
        conn.execute(std::string("UPDATE ") + side_.notes + " SET InvoiceIDGlobalized=" +
                     std::to_string(run_.invoiceId()) + " WHERE SendingNoteID=" + std::to_string(noteId));

        // Supplier order lines may carry a line discount, and the invoice lines may keep it.
        Discounts discounts;
        discounts.onSource = side_.supplier && core::tableHasField(&conn, "DiscountPerc", side_.orderItems);
        discounts.onLines = discounts.onSource && core::tableHasField(&conn, "DiscountPerc", side_.kind.lineTable);
        auto delivered = conn.openRecordset(deliveredLinesSql(noteId, discounts.onSource));
        for (; !delivered->eof(); delivered->moveNext()) addDelivery(*delivered, note, discounts);
        delivered->close();

        db::Recordset& header = run_.header();
        header.setValue(side_.supplier ? "SubTotal" : "Sub Total", totals_.subTotal());
        if (const auto rate = totals_.vatRate()) header.setValue("VAT", *rate);
        header.setValue("Total", totals_.total());
        const Variant total = header.value("Total");
        writeFields(header, {{"Total letter", totalInWords(conn, core::toNumber(total), header.value("Currency"))},
                             {"Paid", 0},
                             {"Balance", total}});
        if (!side_.supplier) {
            header.setValue("SubTotalVAT1", totals_.vatAmount());
            header.setValue("VATPerc1", header.value("VAT"));
        }
        comments_.add(note.value("OrderNumber"));
        header.setValue("Comments", comments_.text());
        header.update();
    }

    struct Discounts {
        bool onSource = false;
        bool onLines = false;
    };

    void addDelivery(const db::Recordset& delivery, const db::Recordset& note, const Discounts& discounts) {
        db::Connection& conn = run_.conn();
        const Variant quantity = delivery.value("Quantity");
        const Variant listPrice = delivery.value("Price Unit");
        const double unitPrice =
            listPrice.isEmptyOrNull()
                ? 0
                : core::toNumber(core::toNumber(listPrice) * (100 - core::toNumber(note.value("Discount"))) / 100, 4);
        const Variant lineDiscount = discounts.onSource ? delivery.value("DiscountPerc") : Variant();

        // Deliveries of one product at one unit price share a line; where the lines keep their
        // discount, only deliveries with the same discount do, so that a line's discount is
        // that of every delivery in it.
        std::string sql = std::string("SELECT * FROM ") + side_.kind.lineTable +
                          " WHERE InvoiceID=? AND StockID=? AND [Price Unit]=?";
        std::vector<Variant> params;
        params.reserve(4);
        params.emplace_back(run_.invoiceId());
        params.emplace_back(delivery.value("StockID"));
        params.emplace_back(unitPrice);
        if (discounts.onLines) {
            sql += " AND Nz(DiscountPerc,0)=?";
            params.emplace_back(core::toNumber(lineDiscount));
        }
        auto line = conn.openRecordset(sql, db::CursorKind::ForwardOnly, db::LockKind::Optimistic, params);
        if (line->eof()) {
            line->addNew();
            FieldValues fields;
            if (discounts.onLines) fields.push_back({"DiscountPerc", lineDiscount});
            fields.push_back({"InvoiceID", run_.invoiceId()});
            fields.push_back({"Quantity", core::toNumber(line->value("Quantity")) + core::toNumber(quantity)});
            fields.push_back({"StockID", delivery.value("StockID")});
            fields.push_back({"Description", delivery.value("Description")});
            fields.push_back({"Price Unit", unitPrice});
            fields.push_back(quantityTimesPriceTotal());
            if (!side_.supplier) fields.push_back({"CostPrice", delivery.value("CostPrice")});
            fields.push_back({"Key", delivery.value("Key")});
            fields.push_back({"LineNbr", run_.nextLineNumber()});
            fields.push_back({"VATPerc", delivery.value("VATPerc")});
            writeFields(*line, fields);
        } else {
            writeFields(*line, {{"Quantity", core::toNumber(line->value("Quantity")) + core::toNumber(quantity)},
                                quantityTimesPriceTotal()});
        }
        line->update();
        totals_.add(core::toNumber(quantity) * core::toNumber(line->value("Price Unit")),
                    core::toNumber(line->value("VATPerc")), core::toNumber(lineDiscount) / 100);
        line->close();
    }

    const DeliverySide& side_;
    InvoiceRun run_;
    DeliveryTotals totals_;
    CommentsText comments_{"Remisiones No."};
};

void convertDeliveries(Host& host, const DeliverySide& side) {
    if (!moduleNamesKnown(host, ModuleCheck::TableAndKey, side.operation)) return;
    const auto keys = selectedKeys(host);
    if (!keys) return;
    DeliveryConversion(host, side).convert(*keys);
}

}  // namespace

void convertClDeliveriesToInvoice(Host& host) { convertDeliveries(host, ClientSide); }

void convertSupDeliveriesToInvoice(Host& host) { convertDeliveries(host, SupplierSide); }

}  // namespace conversion
