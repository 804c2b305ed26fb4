#pragma once
// frmInvoicePayment: the user confirms the amount received on an invoice, the bank account that
// received it and the date of the operation. It writes nothing; the payment operation fills it
// in, shows it modally and reads it once it is hidden.

#include "platform/ui/form.h"

namespace operations {

class InvoicePaymentForm : public ui::Form {
public:
    InvoicePaymentForm() : Form("frmInvoicePayment") {}

    // True from loading until an OK that passed every check.
    bool Cancelled = true;
    // The amount due (balance plus interest): the largest amount OK accepts.
    double TotalBalance = 0;

protected:
    void createControls() override;
    void onLoad() override;

private:
    void loadAccounts();
    void confirm();
};

}  // namespace operations
