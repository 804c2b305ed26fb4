#pragma once
// ProductPriceChange: changes one price of every product selected in the host's product grid by
// a percentage, with the rounding chosen in frmProductPriceChange. A price the host shows with
// VAT is changed and rounded with VAT and stored without it again.

namespace core {
class ClsMain;
}

namespace operations {

void productPriceChange(core::ClsMain& self);

}  // namespace operations
