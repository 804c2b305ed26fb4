#include "operations/price_types.h"

namespace operations {

const std::vector<PriceType>& priceTypes() {
    static const std::vector<PriceType> types{
        {"Costo", "CostPrice", "ShowPricesWithVATCostInStock"},
        {"P. Lista", "PriceList", "ShowPricesWithVATInStock"},
        {"P. Promo", "EbusinessPromotionPrice", "ShowPricesWithVATInStock"}};
    return types;
}

const PriceType* priceType(std::string_view entry) {
    for (const auto& type : priceTypes())
        if (type.entry == entry) return &type;
    return nullptr;
}

}  // namespace operations
