#include "conversion/delivery_totals.h"

namespace conversion {

void DeliveryTotals::add(double amount, double vatPerc, double discountFactor) {
    const double net = amount * (1 - discountFactor);
    subTotal_ += net;
    vatAmount_ += net * vatPerc / 100;
}

std::optional<double> DeliveryTotals::vatRate() const {
    if (subTotal_ == 0) return std::nullopt;
    return vatAmount_ / subTotal_ * 100;
}

}  // namespace conversion
