#pragma once
// The rounding modes of the bulk price change, as the dialog lists them: "(Ningun)", "Entero",
// ".50", "90", "99".

#include <string_view>
#include <vector>

namespace operations {

const std::vector<std::string_view>& roundingModes();

// The price brought to the mode: "Entero" to the whole number below, or the one above when the
// fraction is over one half; ".50" to the whole number below, plus 0.50 when the fraction is
// over one half; "90" takes 10 off and "99" takes 1 off; any other mode leaves it unchanged.
double roundPrice(double price, std::string_view mode);

}  // namespace operations
