#include "operations/invoice_payment_form.h"

#include "core/busy_host.h"
#include "core/diagnostics.h"
#include "core/thread_state.h"
#include "platform/runtime/date.h"
#include "platform/runtime/format.h"
#include "platform/ui/message_box.h"

namespace operations {

namespace {
constexpr const char* Title = "Pago de factura";
}

void InvoicePaymentForm::createControls() {
    setCaption(Title);
    add<ui::Label>("Label1").setCaption("Monto cobrado");
    auto& amount = add<ui::TextBox>("txtAmount");
    amount.setText("0.00");
    amount.setTakesNumber(true);
    // The amount due stands there: what the clerk types replaces it.
    amount.onGotFocus = [this] { textBox("txtAmount").selectAll(); };
    add<ui::Label>("lblAMountDetail");
    add<ui::Label>("Label3").setCaption("Cuenta");
    add<ui::ComboBox>("cboAccount");
    add<ui::Label>("Label2").setCaption("Fecha");
    add<ui::DatePicker>("dtpDateOperation");
    addOkCancel([this] { confirm(); });
}

void InvoicePaymentForm::onLoad() {
    datePicker("dtpDateOperation").setValue(runtime::now());
    loadAccounts();
    Cancelled = true;
}

void InvoicePaymentForm::loadAccounts() {
    // Without the accounts the dialog still opens: OK then refuses for want of an account and
    // the user can only cancel. A host out of reach is no want of accounts: the call tells it.
    try {
        auto& accounts = comboBox("cboAccount");
        auto rs = core::requireConnection(core::hostConnection())
                      .openRecordset("SELECT * FROM tvBankAccounts WHERE AccountName is not null ORDER BY Bank");
        for (; !rs->eof(); rs->moveNext()) {
            const int entry = accounts.addItem(rs->value("AccountName").textOr());
            accounts.setItemData(entry, rs->value("AccountID").toLong());
        }
        rs->close();
    } catch (const std::exception& failure) {
        if (core::isHostOutOfReach(failure)) throw;
        core::logSkippedFailure(name(), failure);
    }
}

void InvoicePaymentForm::confirm() {
    const double amount = textBox("txtAmount").number().value_or(0);
    // Each refusal leaves the focus on the field to correct.
    if (amount <= 0) {
        ui::inform("Tiene que especificar un monto", Title);
        textBox("txtAmount").setFocus();
        return;
    }
    if (amount > TotalBalance) {
        ui::inform("El monto no puede ser superior al balance total", Title);
        label("lblAMountDetail").setCaption(runtime::format(TotalBalance, "Standard"));
        textBox("txtAmount").setFocus();
        return;
    }
    if (comboBox("cboAccount").listIndex() < 0) {
        ui::inform("Tiene que especificar una cuenta bancaria", Title);
        comboBox("cboAccount").setFocus();
        return;
    }
    Cancelled = false;
    hide();
}

}  // namespace operations
