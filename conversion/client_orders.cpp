// Client orders into invoices: one invoice per client with the lines of all its selected
// orders, equal lines of one order summed, the order's discount folded into the prices, and
// the totals taken from the orders.

#include <optional>
#include <string>

#include "conversion/comments_text.h"
#include "conversion/conversions.h"
#include "conversion/field_values.h"
#include "conversion/invoice_header.h"
#include "conversion/invoice_run.h"
#include "conversion/order_totals.h"
#include "conversion/run_checks.h"
#include "core/to_number.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"

namespace conversion {

namespace {

using automation::Variant;

constexpr const char* Operation = "ConvertClOrdersToInvoice";

// The order's lines, equal ones (description, unit, rate, cost, line discount, product and
// price, the last two read as numbers) gathered into one, in the order of their last line.
std::string groupedLinesSql(std::int32_t orderId) {
    return "SELECT Sum(tvClientOrdersItems.Quantity) AS Quantity, tvClientOrdersItems.Description, "
           "tvClientOrdersItems.Unit, tvClientOrdersItems.VATPerc, tvClientOrdersItems.CostPrice, "
           "Max(tvClientOrdersItems.Key) AS [Key], Val([tvClientOrdersItems].[DiscountPerc] & '') AS DiscountPerc, "
           "tvClientOrdersItems.StockID, Val([tvClientOrdersItems].[Price Unit] & '') AS [Price Unit]"
           " From tvClientOrdersItems"
           " Where tvClientOrdersItems.OrderID = " +
           std::to_string(orderId) +
           " GROUP BY tvClientOrdersItems.Description, tvClientOrdersItems.Unit, tvClientOrdersItems.VATPerc, "
           "tvClientOrdersItems.CostPrice, Val([tvClientOrdersItems].[DiscountPerc] & ''), "
           "tvClientOrdersItems.StockID, Val([tvClientOrdersItems].[Price Unit] & '')"
           " ORDER BY Max(tvClientOrdersItems.LineNbr)";
}

OrderTotals totalsOf(const db::Recordset& order) {
    return {order.value("SubTotal"), order.value("VAT"),     order.value("Total"),
            order.value("Total letter"), order.value("Paid"), order.value("Balance"),
            order.value("SubTotalVAT1"), order.value("VATPerc1")};
}

// The order as the clerk knows it: by its number, else by its key.
std::string orderName(const db::Recordset& order) {
    const std::string number = order.value("OrderNumber").textOr("");
    return "el pedido " + (number.empty() ? std::to_string(static_cast<std::int32_t>(core::toNumber(order.value("OrderID"))))
                                          : number);
}

class OrderConversion {
public:
    explicit OrderConversion(Host& host) : run_(host, ClientInvoice, Operation) {}

    void convert(const std::string& keys) {
        if (!keys.empty())
            run_.forEachSource("SELECT * " + std::string(" From tvClientOrders") + " WHERE OrderID In (" + keys + ")" +
                                   " ORDER BY ClientID, OrderID",
                               [&](const db::Recordset& order) {
                                   const auto place = run_.place(order.value("ClientID"), orderName(order));
                                   if (place == InvoiceRun::Place::PassedOver) return;
                                   if (place == InvoiceRun::Place::NewInvoice) {
                                       totals_ = MergedOrderTotals();
                                       comments_ = CommentsText("Pedidos No.");
                                       run_.begin("del cliente " + std::to_string(run_.partner()),
                                                  [&] { startInvoice(order); });
                                   }
                                   run_.step([&] { addOrder(order); });
                               });
        run_.end();
    }

private:
    void startInvoice(const db::Recordset& order) {
        db::Connection& conn = run_.conn();
        const Variant number = nextInvoiceNumber(conn);
        const Variant now = runtime::now();
        const Variant term = partnerPaymentTerm(conn, "tvClients", "ClientID", run_.partner());
        db::Recordset& header = run_.addHeaderRow();
        writeFields(header, {{"SeriesInvoiceNumber", Variant::null()},
                             {"InvoiceNumber", number},
                             {"ClientID", run_.partner()},
                             {"Date Creation", now},
                             {"Date Invoice", now},
                             {"Currency", order.value("Currency")},
                             {"Discount", 0},
                             {"ProjectID", order.value("ProjectID")},
                             {"Language", order.value("Language")},
                             {"DateDocDelivery", now},
                             {"PaiementType", term},
                             {"PaiementDueDate", run_.dueDate(term, now.toDate())},
                             {"StaffID", order.value("StaffID")},
                             {"PerformanceType", SingleExhibition},
                             {"Rate", order.value("Rate")},
                             {"BranchID", Variant::null()},
                             {"Ticket", false},
                             {"Title", "Globalización de Pedidos"},
                             {"StatusPaid", order.value("StatusPaid")},
                             {"Comments", comments_.text()},
                             {"OrderID", order.value("OrderID")}});
    }

    void addOrder(const db::Recordset& order) {
        db::Connection& conn = run_.conn();
        const auto orderId = static_cast<std::int32_t>(core::toNumber(order.value("OrderID")));
        const double discount = core::toNumber(order.value("Discount"));

        auto lines = conn.openRecordset("SELECT * FROM tvInvoicesItems WHERE InvoiceItemID is Null",
                                        db::CursorKind::ForwardOnly, db::LockKind::Optimistic);
        auto groups = conn.openRecordset(groupedLinesSql(orderId));
        for (; !groups->eof(); groups->moveNext()) {
            lines->addNew();
            writeFields(*lines, {{"InvoiceID", run_.invoiceId()},
                                 {"Quantity", groups->value("Quantity")},
                                 {"StockID", Variant::null()},
                                 {"Description", groups->value("Description")},
                                 {"Price Unit", core::toNumber(groups->value("Price Unit")) * (100 - discount) / 100},
                                 quantityTimesPriceTotal(),
                                 {"CostPrice", groups->value("CostPrice")},
                                 {"Key", groups->value("Key")},
                                 {"Unit", groups->value("Unit")},
                                 {"LineNbr", run_.nextLineNumber()},
                                 {"VATPerc", groups->value("VATPerc")}});
            lines->update();
        }
        groups->close();
        lines->close();

        db::Recordset& header = run_.header();
        totals_.add(totalsOf(order));
        writeFields(header, totals_.invoiceFields(
            [&](double total) { return totalInWords(conn, total, header.value("Currency")); }));
        comments_.add(order.value("OrderNumber"));
        header.setValue("Comments", comments_.text());
        header.update();
    }

    InvoiceRun run_;
    MergedOrderTotals totals_;
    CommentsText comments_{"Pedidos No."};
};

}  // namespace

void convertClOrdersToInvoice(Host& host) {
    if (!moduleNamesKnown(host, ModuleCheck::TableAndKey, Operation)) return;
    const auto keys = selectedKeys(host);
    if (!keys) return;
    OrderConversion(host).convert(*keys);
}

}  // namespace conversion
