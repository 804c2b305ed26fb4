#include "operations/price_rounding.h"

#include <cmath>

namespace operations {

const std::vector<std::string_view>& roundingModes() {
    static const std::vector<std::string_view> modes{"(Ningun)", "Entero", ".50", "90", "99"};
    return modes;
}

double roundPrice(double price, std::string_view mode) {
    const double whole = std::floor(price);
    const bool overHalf = price - whole > 0.5;
    if (mode == "Entero") return whole + (overHalf ? 1 : 0);
    if (mode == ".50") return whole + (overHalf ? 0.5 : 0);
    if (mode == "90") return price - 10;
    if (mode == "99") return price - 1;
    return price;
}

}  // namespace operations
