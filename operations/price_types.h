#pragma once
// The prices of a product that the bulk price change can change, and the setting that says
// whether the host shows each one with VAT.

#include <string_view>
#include <vector>

namespace operations {

struct PriceType {
    std::string_view entry;       // as the dialog lists it
    std::string_view column;      // the tvStock column
    std::string_view vatSetting;  // "1" there: the price is worked with VAT
};

// "Costo", "P. Lista", "P. Promo", in the dialog's order.
const std::vector<PriceType>& priceTypes();
// The type of a dialog entry; nullptr for any other text.
const PriceType* priceType(std::string_view entry);

}  // namespace operations
