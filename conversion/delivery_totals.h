#pragma once
// Running totals of an invoice made from delivery notes: every delivery adds its amount, net of
// its own line discount, and the VAT on that net amount at its line's rate.

#include <optional>

namespace conversion {

class DeliveryTotals {
public:
    // amount: delivered quantity times the invoice line's unit price; discountFactor: the
    // line discount as a fraction (0.1 for 10 %).
    void add(double amount, double vatPerc, double discountFactor = 0);

    double subTotal() const { return subTotal_; }
    double vatAmount() const { return vatAmount_; }
    double total() const { return subTotal_ + vatAmount_; }
    // The effective VAT rate in percent; none while the subtotal is 0.
    std::optional<double> vatRate() const;

private:
    double subTotal_ = 0;
    double vatAmount_ = 0;
};

}  // namespace conversion
