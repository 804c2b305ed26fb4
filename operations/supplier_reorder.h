#pragma once
// SupplierReorder refills the host's work table tvSupplierReorder with the quantity to order of
// each product selected in the stock grid (and its supplier when the host knows one) and opens
// the reorder window; OpenSupplierReorder opens the window for the client order in context
// without touching the work table. Both return while the window stays open.

namespace core {
class ClsMain;
}

namespace operations {

void supplierReorder(core::ClsMain& self);
void openSupplierReorder(core::ClsMain& self);

}  // namespace operations
