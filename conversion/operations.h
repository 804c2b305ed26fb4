#pragma once
// Plugs the conversions into Orrick's entry class: the members ConvertClOrdersToInvoice,
// ConvertClDeliveriesToInvoice, ConvertSupDeliveriesToInvoice, ConvertClPaymentsToInvoice and
// CreateInvoiceBasedOnPayment (and so ExecuteFunction with the four conversion names).
// Called once when the component loads.

namespace conversion {

void provideOperations();

}  // namespace conversion
