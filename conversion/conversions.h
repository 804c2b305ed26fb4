#pragma once
// The conversions of selected documents into invoices of the host database: the operations
// `ConvertClOrdersToInvoice`, `ConvertClDeliveriesToInvoice`, `ConvertSupDeliveriesToInvoice`,
// `ConvertClPaymentsToInvoice` and `CreateInvoiceBasedOnPayment` of Orrick's entry class.
//
// Each takes the selection, the module and the host's main form from `host`, writes one invoice
// per partner (orders, delivery notes) or per payment, each all or nothing, opens every invoice
// written through the host's `OpenDocument`, and sets `host.refreshGrid` when the run went
// through. Failures are reported in messages or the diagnostic log; nothing is raised.

#include <cstdint>

#include "conversion/host.h"

namespace conversion {

void convertClOrdersToInvoice(Host& host);
void convertClDeliveriesToInvoice(Host& host);
void convertSupDeliveriesToInvoice(Host& host);
void convertClPaymentsToInvoice(Host& host);
void createInvoiceBasedOnPayment(Host& host, std::int32_t bankOperationId);

}  // namespace conversion
