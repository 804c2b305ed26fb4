#include "operations/invoice_payment.h"

#include <cstdint>
#include <optional>
#include <string>

#include "core/amount_words.h"
#include "core/cls_main.h"
#include "core/data_access.h"
#include "core/selection.h"
#include "core/thread_state.h"
#include "core/to_number.h"
#include "operations/all_or_nothing.h"
#include "operations/bank_operation.h"
#include "operations/invoice_payment_form.h"
#include "operations/payment_rules.h"
#include "operations/rates.h"
#include "operations/steps.h"
#include "platform/automation/error.h"
#include "platform/db/connection.h"
#include "platform/runtime/date.h"
#include "platform/runtime/format.h"
#include "platform/ui/message_box.h"

namespace operations {

namespace {

using automation::Variant;

constexpr const char* Name = "InvoicePayment";
constexpr const char* Title = "Pago de factura";
constexpr int InterestAction = 3;
constexpr int PrincipalAction = 2;

std::string standard(double amount) { return runtime::format(amount, "Standard"); }

struct Payment {
    db::Connection& conn;
    std::int32_t invoiceId;
    std::string currency;
    Variant client;
    Variant vatRate;
    std::string invoiceNumber;
    Variant accountId;
    Variant date;

    BankOperation bankOperation(const char* linkField, const Variant& linkId, double amount, int action) const {
        return {accountId, date, client, linkField, linkId, amount, currency, action};
    }

    // The charge note of the interest (not numbered), its one line and its bank operation.
    void bookInterest(double interestPart) {
        const double net = interestWithoutVat(interestPart, vatRate);
        const Variant inWords = core::amountInWords(&conn, interestPart, core::documentCurrency(&conn, Variant(currency)),
                                                    Variant(std::int16_t{3}));
        auto note = openNewRow(conn, "tvCreditNotes", "CreditNoteID");
        writeRow(*note, {{"CreditNoteNo", Variant::null()},
                         {"InvoiceID", invoiceId},
                         {"Date Creation", runtime::now()},
                         {"Date Credit Note", date},
                         {"Sub Total", net},
                         {"Total", interestPart},
                         {"Total letter", inWords},
                         {"TypeNote", 1},
                         {"DateDocDelivery", Variant::null()},
                         {"ClientID", client},
                         {"Currency", currency},
                         {"Rate", 1},
                         {"BranchID", Variant::null()},
                         {"SubTotalVAT1", net},
                         {"VATPerc1", vatRate}});
        note->update();
        const Variant noteId = note->value("CreditNoteID");
        note->close();

        auto line = openNewRow(conn, "tvCreditNotesItems", "CreditNoteItemID");
        writeRow(*line, {{"CreditNoteID", noteId},
                         {"Quantity", 1},
                         {"StockID", 0},
                         {"Description", "Intereses sobre factura No." + invoiceNumber},
                         {"Price Unit", net},
                         {"Total", net},
                         {"LineNbr", 1},
                         {"VATPerc", vatRate}});
        line->update();
        line->close();

        addBankOperation(conn, bankOperation("CreditNoteID", noteId, interestPart, InterestAction));
    }

    // The bank operation of the invoice and the payment applied to it.
    void bookPrincipal(double principalPart) {
        addBankOperation(conn, bankOperation("InvoiceID", invoiceId, principalPart, PrincipalAction));

        auto invoice = conn.openRecordset("SELECT * FROM tvInvoices WHERE InvoiceID=" + std::to_string(invoiceId),
                                          db::CursorKind::ForwardOnly, db::LockKind::Optimistic);
        if (invoice->eof())
            automation::raise(automation::errors::ObjectError,
                              "La factura " + std::to_string(invoiceId) + " ya no existe.");
        invoice->setValue("Paid", addAmounts(invoice->value("Paid").numberOr(), principalPart));
        invoice->setValue("Balance", addAmounts(invoice->value("Balance").numberOr(), -principalPart));
        invoice->setValue("StatusPaid", paidStatus(invoice->value("Balance").numberOr(), invoice->value("Paid").numberOr(),
                                                   invoice->value("Total").numberOr()));
        invoice->update();
        invoice->close();
    }

    // The currencies the amounts are carried in: what lacks a usable rate, said so that the user
    // knows what to fix (the currency itself, or where it should have been given), if any.
    std::optional<std::string> missingRate() const {
        const struct {
            std::string symbol;
            const char* before;   // whose currency it is, around its symbol
            const char* after;
            const char* without;  // what is wrong when there is none
        } currencies[] = {
            {currency, "", " de la factura", "La factura no tiene moneda"},
            {core::getParameter(&conn, "Currency").textOr(""), "base ", "",
             "No está configurada la moneda base (parámetro \"Currency\")"},
            {bankCurrency(conn, accountId), "", " de la cuenta bancaria", "La cuenta bancaria no tiene moneda"}};
        for (const auto& c : currencies) {
            if (c.symbol.empty()) return std::string(c.without);
            if (!hasRate(&conn, c.symbol))
                return "La moneda " + std::string(c.before) + "\"" + c.symbol + "\"" + c.after +
                       " no tiene tipo de cambio en el catálogo de monedas";
        }
        return std::nullopt;
    }

    // The whole payment or nothing of it; true when it was booked.
    bool book(const PaymentSplit& split) {
        if (const auto missing = missingRate()) {
            ui::inform(*missing + "; no se registró el pago.", Title);
            return false;
        }
        return writeAllOrNothing(
            &conn, Title,
            [&](db::Connection&) {
                if (split.interestPart > 0) bookInterest(split.interestPart);
                if (split.principalPart > 0) bookPrincipal(split.principalPart);
            },
            "No se registró el pago de la factura " + invoiceNumber + "; no se guardó nada de él.\n");
    }
};

}  // namespace

void invoicePayment(core::ClsMain& self) {
    const std::string allIds = core::threadState().allIds;
    if (allIds.find(',') != std::string::npos) {
        ui::inform("Solo se puede seleccionar una factura a la vez", Title);
        return;
    }
    const bool blank = allIds.find_first_not_of(" \t") == std::string::npos;
    const auto selected = blank ? std::optional<std::int32_t>(0) : core::checkedSingleKey(allIds, Title);
    if (!selected) return;
    const std::int32_t invoiceId = *selected;
    // Nothing selected, or the 0 the host hands over when its grid has no row selected.
    if (invoiceId == 0) {
        ui::inform("Tiene que seleccionar una factura en la lista", Title);
        return;
    }

    db::Connection* conn = core::hostConnection();
    const std::string invoice = "InvoiceID=" + std::to_string(invoiceId);
    const double interests = core::toNumber(getInterests(conn, invoiceId), 2);
    const double balance = core::toNumber(core::lookupField(conn, "Balance", "tvInvoices", invoice), 2);
    const std::string currency = core::lookupField(conn, "Currency", "tvInvoices", invoice).textOr();

    auto dialog = ui::defaultInstance<InvoicePaymentForm>();
    attempt(Name, [&] {
        dialog->label("lblAMountDetail")
            .setCaption("Monto factura: " + standard(balance) + " + Intereses: " + standard(interests));
    });
    attempt(Name, [&] { dialog->textBox("txtAmount").setText(standard(balance + interests)); });
    // The amount due to the cent, as the dialog shows it: the preset amount must pass its check.
    dialog->TotalBalance = core::toNumber(balance + interests, 2);
    attempt(Name, [&] { dialog->show(ui::Modality::Modal); });
    if (dialog->Cancelled) {
        attempt(Name, [&] { dialog->unload(); });
        return;
    }

    const PaymentSplit split = splitPayment(interests, dialog->textBox("txtAmount").number().value_or(0));
    if (conn) {
        Payment payment{*conn,
                        invoiceId,
                        currency,
                        core::lookupField(conn, "ClientID", "tvInvoices", invoice),
                        core::getParameter(conn, "VAT"),
                        core::lookupField(conn, "InvoiceNumber", "tvInvoices", invoice).textOr(),
                        dialog->comboBox("cboAccount").selectedData(),
                        dialog->datePicker("dtpDateOperation").value()};
        if (payment.book(split)) self.setRefreshGrid(true);
    }
    attempt(Name, [&] { dialog->unload(); });
}

}  // namespace operations
