#pragma once
// InvoicePayment: books a payment received on the one invoice selected in the host's grid. The
// amount pays the invoice's interest first, as a charge note with its bank operation, then the
// invoice itself, as a bank operation applied to its Paid and Balance.

namespace core {
class ClsMain;
}

namespace operations {

void invoicePayment(core::ClsMain& self);

}  // namespace operations
