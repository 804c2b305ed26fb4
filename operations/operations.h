#pragma once
// Plugs the payment, banking, purchasing and pricing operations into Orrick's entry class
// (InvoicePayment, GetInterests, GetRate, GetRateDiarioOficial, eWalletAddRemove,
// ProductPriceChange, GenerateBankOperationWeekBalance, GenerateAccountStatement,
// SupplierReorder, OpenSupplierReorder, SincronizarOrdenDeCompra), and makes the public classes
// of the reorder and the purchase orders. Called once when the component loads.

#include "platform/automation/object.h"

namespace operations {

void provideOperations();

// The public classes: clsProducts, clsDocuments and clsDocumentItems are creatable; a
// clsProduct, clsDocument or clsDocumentItem only comes from its collection's Add.
automation::ObjectRef createClsProducts();
automation::ObjectRef createClsDocuments();
automation::ObjectRef createClsDocumentItems();

}  // namespace operations
