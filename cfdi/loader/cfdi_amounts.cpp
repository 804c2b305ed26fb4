// The amounts a CFDI carries, settled once the discounts are: every line shown before the
// document's discounts, amounts in cents and unit values to six decimals, and totals derived
// from what the XML holds, so that the lines add up to the subtotal and subtotal - discount +
// transferred - withheld taxes gives the total to the cent.

#include <cmath>
#include <vector>

#include "cfdi/loader/load_state.h"
#include "cfdi/model/collections.h"
#include "platform/runtime/rounding.h"

namespace cfdi::loader {

namespace {

constexpr int Cents = 2;
constexpr int UnitDecimals = 6;

double cents(double value) { return runtime::roundHalfAwayFromZero(value, Cents); }

// Each line's part of the document's discount total. A line whose own discount went into the
// document discounts carries exactly that amount; what the lines do not carry (discounts read
// from the document's own view) is shared by the lines' amounts.
std::vector<double> discountParts(Document& d, bool linesCarryTheirDiscounts, double discountTotal) {
    const auto lines = d.documentItems()->records();
    std::vector<double> parts(lines.size(), 0);
    double carried = 0, net = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (linesCarryTheirDiscounts) parts[i] = lines[i]->ConceptoExDescuentoMonto;
        carried += parts[i];
        net += lines[i]->ConceptoImporte;
    }
    const double shared = discountTotal - carried;
    if (net != 0 && std::abs(shared) >= 0.005)
        for (std::size_t i = 0; i < lines.size(); ++i) parts[i] += shared * lines[i]->ConceptoImporte / net;
    return parts;
}

void settleTaxes(Document& d) {
    const double otherIva =
        d.TotalIVATrasladado - d.TotalesImpuestoIVAMonto0 - d.TotalesImpuestoIVAMonto11 - d.TotalesImpuestoIVAMonto16;
    d.TotalesImpuestoIVAMonto0 = cents(d.TotalesImpuestoIVAMonto0);
    d.TotalesImpuestoIVAMonto11 = cents(d.TotalesImpuestoIVAMonto11);
    d.TotalesImpuestoIVAMonto16 = cents(d.TotalesImpuestoIVAMonto16);
    d.TotalIVATrasladado =
        d.TotalesImpuestoIVAMonto0 + d.TotalesImpuestoIVAMonto11 + d.TotalesImpuestoIVAMonto16 + cents(otherIva);
    d.TotalesImpuestoIEPSMonto = cents(d.TotalesImpuestoIEPSMonto);
    d.TotalIEPSTrasladado = cents(d.TotalIEPSTrasladado);
    d.TotalTrasladosFederales = d.TotalIEPSTrasladado + d.TotalIVATrasladado;

    d.TotalISRRetenido = cents(d.TotalISRRetenido);
    d.TotalIVARetenido = cents(d.TotalIVARetenido);
    d.TotalRetencionesFederales = d.TotalISRRetenido + d.TotalIVARetenido;
}

}  // namespace

void settleCfdiAmounts(Document& d, bool linesCarryTheirDiscounts) {
    double discountTotal = 0;
    for (const auto& discount : d.documentDiscounts()->records()) discountTotal += discount->TotalDescuentoMonto;
    const std::vector<double> parts = discountParts(d, linesCarryTheirDiscounts, discountTotal);

    // The lines' amounts are net of the discounts (their taxes are reckoned on them); the CFDI
    // shows them before, with the discounts once, in the document's discount.
    double subTotal = 0;
    std::size_t i = 0;
    for (const auto& line : d.documentItems()->records()) {
        const double gross = line->ConceptoImporte + parts[i++];
        line->ConceptoImporte = cents(gross);
        if (line->ConceptoCantidad != 0)
            line->ConceptoValorUnitario = runtime::roundHalfAwayFromZero(gross / line->ConceptoCantidad, UnitDecimals);
        subTotal += line->ConceptoImporte;
    }

    double discounts = 0;
    for (const auto& discount : d.documentDiscounts()->records()) {
        discount->TotalDescuentoMonto = cents(discount->TotalDescuentoMonto);
        discounts += discount->TotalDescuentoMonto;
    }
    settleTaxes(d);

    d.TotalesSubTotalBruto = cents(subTotal);
    d.TotalesDescuentoMonto = cents(discounts);
    d.TotalesSubTotal = cents(d.TotalesSubTotalBruto - d.TotalesDescuentoMonto);
    d.TotalesTotal = cents(d.TotalesSubTotal + d.TotalTrasladosFederales - d.TotalRetencionesFederales);
}

}  // namespace cfdi::loader
