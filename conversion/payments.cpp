// Invoices from received payments: one invoice per payment. A payment that leaves its order
// owing gives an advance invoice of one line; one that settles the order gives the final
// invoice: the order's lines, a separator and the order's other payments taken off. Either way
// the invoice's total is the payment and the bank operation is linked to it.

#include <string>

#include "conversion/comments_text.h"
#include "conversion/conversions.h"
#include "conversion/field_values.h"
#include "conversion/invoice_header.h"
#include "conversion/invoice_run.h"
#include "conversion/payment_lines.h"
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

constexpr const char* PaymentsQuery = "[Q-List Payments To Invoice]";

std::string decimal(const Variant& id) { return std::to_string(static_cast<std::int32_t>(core::toNumber(id))); }

// A payment is invoiced once: its bank operation is linked to the invoice.
constexpr InvoiceMark PaymentMark{"tvBank", "BankOperationID", "InvoiceID"};

void reportInvoicedPayments(const std::string& list) {
    ui::inform("Estos pagos ya están facturados y no se facturan de nuevo: " + list, core::componentName());
}

class PaymentConversion {
public:
    PaymentConversion(Host& host, std::int32_t bankOperationId, GivenUpList* givenUp = nullptr)
        : run_(host, ClientInvoice, "CreateInvoiceBasedOnPayment", givenUp), bankOperationId_(bankOperationId) {}

    // Invoices the payment unless it is invoiced already; then its number joins the list. The
    // check, the payment's row and the invoice are read and written under one write lock. False
    // when something of the run failed (and was shown).
    bool convert(CommentsText& invoiced) {
        const std::string document = "el pago " + std::to_string(bankOperationId_);
        const auto invoicedBefore = run_.invoicedAlready(document, [&] {
            return alreadyInvoiced(run_.conn(), ClientInvoice, PaymentMark, bankOperationId_);
        });
        if (invoicedBefore && *invoicedBefore) invoiced.add(Variant(bankOperationId_));
        if (invoicedBefore && !*invoicedBefore)
            run_.forEachSource("SELECT * " + std::string(" From ") + PaymentsQuery + " " + " WHERE BankOperationID =" +
                                   std::to_string(bankOperationId_),
                               [&](const db::Recordset& payment) {
                                   const auto place = run_.place(payment.value("ClientID"), document);
                                   if (place == InvoiceRun::Place::PassedOver) return;
                                   if (place == InvoiceRun::Place::NewInvoice)
                                       run_.begin("del pago " + std::to_string(bankOperationId_),
                                                  [&] { startInvoice(payment); });
                                   run_.step([&] { addPayment(payment); });
                               });
        run_.end();
        return !run_.failed();
    }

    // The database refused the run as it would refuse the next: kept by another desk past the
    // wait, or not writable.
    bool refusedByDatabase() const { return run_.refusedByDatabase(); }

private:
    void startInvoice(const db::Recordset& payment) {
        db::Connection& conn = run_.conn();
        const Variant number = nextInvoiceNumber(conn);
        const Variant now = runtime::now();
        const Variant term = partnerPaymentTerm(conn, "tvClients", "ClientID", run_.partner());
        const Variant dueDate = run_.dueDate(term, now.toDate());
        const std::string title = settlesOrder(payment.value("Balance")) ? "Saldo Pedido No." : "Anticipo Pedido No.";
        db::Recordset& header = run_.addHeaderRow();
        writeFields(header, {{"SeriesInvoiceNumber", Variant::null()},
                             {"InvoiceNumber", number},
                             {"ClientID", run_.partner()},
                             {"Date Creation", now},
                             {"Date Invoice", now},
                             {"Currency", core::getParameter(&conn, "Currency")},
                             {"Discount", 0},
                             {"ProjectID", payment.value("ProjectID")},
                             {"Language", payment.value("Language")},
                             {"DateDocDelivery", now},
                             {"PaiementType", term},
                             {"PaiementDueDate", dueDate},
                             {"StaffID", payment.value("StaffID")},
                             {"PerformanceType", SingleExhibition},
                             {"Rate", 1},
                             {"BranchID", Variant::null()},
                             {"Ticket", false},
                             {"Title", title + payment.value("OrderNumber").textOr()},
                             {"StatusPaid", 3},
                             {"Globalized", false},
                             {"Comments", Variant::null()}});
    }

    void addLine(db::Recordset& lines, const FieldValues& fields) {
        lines.addNew();
        writeFields(lines, fields);
        lines.update();
    }

    void addPayment(const db::Recordset& payment) {
        db::Connection& conn = run_.conn();
        const std::int32_t invoiceId = run_.invoiceId();
        const double paid = core::toNumber(payment.value("Paid"));
        const double vat = core::toNumber(payment.value("VAT"));
        const std::string orderId = decimal(payment.value("OrderID"));

        auto lines = conn.openRecordset("SELECT * FROM tvInvoicesItems WHERE InvoiceItemID is Null",
                                        db::CursorKind::ForwardOnly, db::LockKind::Optimistic);
        if (settlesOrder(payment.value("Balance"))) {
            const double rate = core::toNumber(payment.value("RateOrder"));
            const double discount = core::toNumber(payment.value("Discount"));
            auto items = conn.openRecordset("SELECT * FROM tvClientOrdersItems WHERE OrderID=" + orderId +
                                            " ORDER BY LineNbr");
            for (; !items->eof(); items->moveNext()) {
                const OrderLineValues item{items->value("Quantity"), items->value("Description"),
                                           items->value("Price Unit"), items->value("CostPrice"),
                                           items->value("Key"),       items->value("VATPerc"),
                                           items->value("DiscountPerc")};
                addLine(*lines, orderLine(invoiceId, run_.nextLineNumber(), item, rate, discount));
            }
            items->close();
            addLine(*lines, separatorLine(invoiceId, run_.nextLineNumber()));
            auto others = conn.openRecordset("SELECT * FROM tvBank WHERE OrderID=" + orderId +
                                             " AND BankOperationID<>" + std::to_string(bankOperationId_) +
                                             " AND Deleted=0 AND Canceled=0 ORDER BY BankOperationID");
            for (; !others->eof(); others->moveNext())
                addLine(*lines, otherPaymentLine(invoiceId, run_.nextLineNumber(), others->value("DateOperation"),
                                                 core::toNumber(others->value("AmountBaseCurrency")), vat));
            others->close();
        } else {
            addLine(*lines, advanceLine(invoiceId, run_.nextLineNumber(), payment.value("OrderNumber"), paid, vat));
        }
        lines->close();

        // The totals come from the payment alone, not from the lines.
        db::Recordset& header = run_.header();
        const double subTotal = withoutVat(paid, vat);
        header.setValue("Sub Total", subTotal);
        header.setValue("VAT", vat);
        header.setValue("Total", payment.value("Paid"));
        const Variant total = header.value("Total");
        writeFields(header, {{"Total letter", totalInWords(conn, core::toNumber(total), header.value("Currency"))},
                             {"Paid", total},
                             {"Balance", 0},
                             {"SubTotalVAT1", paid - subTotal},
                             {"VATPerc1", header.value("VAT")},
                             {"Comments", Variant::null()}});
        header.update();

        conn.execute("UPDATE tvBank SET InvoiceID=" + std::to_string(invoiceId) +
                     " WHERE BankOperationID=" + std::to_string(bankOperationId_));
    }

    InvoiceRun run_;
    std::int32_t bankOperationId_;
};

}  // namespace

void createInvoiceBasedOnPayment(Host& host, std::int32_t bankOperationId) {
    CommentsText invoiced("");
    PaymentConversion(host, bankOperationId).convert(invoiced);
    if (!invoiced.text().empty()) reportInvoicedPayments(invoiced.text());
}

void convertClPaymentsToInvoice(Host& host) {
    if (!moduleNamesKnown(host, ModuleCheck::KeyOnly, "ConvertClPaymentsToInvoice")) return;
    const auto keys = selectedKeys(host);
    if (!keys) return;
    // Each selected payment is a run of its own; what they could not invoice is told once, at
    // the end, one box per cause. Once another desk has kept the database past the wait (taking
    // the lock or committing a payment's invoice), or the database cannot be written, the
    // payments still to come are not tried: they are named with the first.
    CommentsText invoiced("");
    GivenUpList givenUp;
    bool failed = false;
    bool refused = false;
    if (!keys->empty() &&
        !forEachSource(host.conn, "ConvertClPaymentsToInvoice",
                       "SELECT * " + std::string(" From ") + PaymentsQuery + " " + " WHERE BankOperationID In (" +
                           *keys + ")" + " ORDER BY BankOperationID",
                       [&](const db::Recordset& payment) {
                           const auto id = static_cast<std::int32_t>(core::toNumber(payment.value("BankOperationID")));
                           if (refused) {
                               givenUp.notTried("el pago " + std::to_string(id));
                               return;
                           }
                           PaymentConversion conversion(host, id, &givenUp);
                           if (!conversion.convert(invoiced)) failed = true;
                           refused = conversion.refusedByDatabase();
                       }))
        failed = true;
    givenUp.show();
    if (!invoiced.text().empty()) reportInvoicedPayments(invoiced.text());
    // Each payment's run has refreshed the list when it wrote its invoice.
    if (!failed) host.refreshGrid = true;
}

}  // namespace conversion
