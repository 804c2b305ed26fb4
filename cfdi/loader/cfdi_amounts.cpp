// The amounts a CFDI carries, settled once the discounts are: the sale as the host booked it.
// Every line is shown before the document's discounts (amounts in cents, unit values to six
// decimals) and the subtotal is their sum; the discount is what takes that sum to the host's
// subtotal; each tax total is the cents of its lines; the total is the host's. What rounding
// leaves between these figures (at most a cent per line) goes where it arose: to the discount,
// or to a line when there is no discount, for the lines; to the largest tax for the taxes.
// Beyond that the host's own figures do not add up, and the document is refused with both
// amounts named rather than stamped with figures of our own.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include "cfdi/loader/load_state.h"
#include "cfdi/model/collections.h"
#include "platform/runtime/rounding.h"

namespace cfdi::loader {

namespace {

using Cents = long long;

constexpr int UnitDecimals = 6;

Cents cents(double value) { return std::llround(runtime::roundHalfAwayFromZero(value, 2) * 100); }
double amount(Cents value) { return static_cast<double>(value) / 100; }

// "1925.60", "-0.01": the amount as the messages name it.
std::string amountText(Cents value) {
    const Cents whole = std::llabs(value);
    const std::string fraction = std::to_string(whole % 100);
    return (value < 0 ? "-" : "") + std::to_string(whole / 100) + "." + (fraction.size() < 2 ? "0" : "") + fraction;
}

void refuse(Document& d, const std::string& why) {
    d.refuseAmounts("Los importes del documento no cuadran: " + why +
                    ". El CFDI no se genera con importes distintos de los registrados; corrija el documento");
}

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

void setLineAmount(model::DocumentItem& line, double gross) {
    line.ConceptoImporte = amount(cents(gross));
    if (line.ConceptoCantidad != 0)
        line.ConceptoValorUnitario = runtime::roundHalfAwayFromZero(gross / line.ConceptoCantidad, UnitDecimals);
}

// The lines' amounts are net of the discounts (their taxes are reckoned on them); the CFDI shows
// them before, with the discounts once, in the document's discount. Gives their sum.
Cents showLinesBeforeDiscounts(Document& d, const std::vector<double>& parts) {
    Cents sum = 0;
    std::size_t i = 0;
    for (const auto& line : d.documentItems()->records()) {
        setLineAmount(*line, line->ConceptoImporte + parts[i++]);
        sum += cents(line->ConceptoImporte);
    }
    return sum;
}

// A difference of rounding between the lines and the host's subtotal, when there is no discount
// to take it: the line of the largest amount carries it.
void adjustLargestLine(Document& d, Cents difference) {
    std::shared_ptr<model::DocumentItem> largest;
    for (const auto& line : d.documentItems()->records())
        if (!largest || line->ConceptoImporte > largest->ConceptoImporte) largest = line;
    if (largest) setLineAmount(*largest, amount(cents(largest->ConceptoImporte) + difference));
}

// The document discounts as the CFDI's discount: in cents, adding up to it (the largest one
// takes what rounding leaves).
void settleDiscountRecords(Document& d, Cents discount) {
    std::shared_ptr<model::DocumentDiscount> largest;
    Cents sum = 0;
    for (const auto& record : d.documentDiscounts()->records()) {
        record->TotalDescuentoMonto = amount(cents(record->TotalDescuentoMonto));
        sum += cents(record->TotalDescuentoMonto);
        if (!largest || record->TotalDescuentoMonto > largest->TotalDescuentoMonto) largest = record;
    }
    if (largest) largest->TotalDescuentoMonto = amount(cents(largest->TotalDescuentoMonto) + discount - sum);
}

// The tax totals the CFDI shows, in cents, each the sum of its lines' amounts.
struct Taxes {
    Cents iva16 = 0, iva11 = 0, iva0 = 0, ivaOther = 0, ieps = 0, localTransferred = 0;
    Cents isr = 0, ivaWithheld = 0, localWithheld = 0;

    explicit Taxes(const Document& d)
        : iva16(cents(d.TotalesImpuestoIVAMonto16)),
          iva11(cents(d.TotalesImpuestoIVAMonto11)),
          iva0(cents(d.TotalesImpuestoIVAMonto0)),
          ivaOther(cents(d.TotalIVATrasladado - d.TotalesImpuestoIVAMonto0 - d.TotalesImpuestoIVAMonto11 -
                         d.TotalesImpuestoIVAMonto16)),
          ieps(cents(d.TotalIEPSTrasladado)),
          localTransferred(cents(d.TotalImpuestoTrasladoLocal)),
          isr(cents(d.TotalISRRetenido)),
          ivaWithheld(cents(d.TotalIVARetenido)),
          localWithheld(cents(d.TotalImpuestoRetenidoLocal)) {}

    Cents federalTransferred() const { return iva16 + iva11 + iva0 + ivaOther + ieps; }
    Cents federalWithheld() const { return isr + ivaWithheld; }
    Cents net() const { return federalTransferred() + localTransferred - federalWithheld() - localWithheld; }

    // Takes a difference of rounding into the largest transferred tax, or else the largest
    // withheld one (the other way round); false when no tax can take it.
    bool absorb(Cents difference) {
        if (Cents* tax = largest({&iva16, &iva11, &iva0, &ieps, &localTransferred}); tax && *tax + difference >= 0) {
            *tax += difference;
            return true;
        }
        if (Cents* tax = largest({&isr, &ivaWithheld, &localWithheld}); tax && *tax - difference >= 0) {
            *tax -= difference;
            return true;
        }
        return false;
    }

    static Cents* largest(std::initializer_list<Cents*> taxes) {
        Cents* found = nullptr;
        for (Cents* tax : taxes)
            if (*tax > 0 && (!found || *tax > *found)) found = tax;
        return found;
    }

    void write(Document& d) const {
        d.TotalesImpuestoIVAMonto16 = amount(iva16);
        d.TotalesImpuestoIVAMonto11 = amount(iva11);
        d.TotalesImpuestoIVAMonto0 = amount(iva0);
        d.TotalIVATrasladado = amount(iva16 + iva11 + iva0 + ivaOther);
        d.TotalesImpuestoIEPSMonto = d.TotalIEPSTrasladado = amount(ieps);
        d.TotalTrasladosFederales = amount(federalTransferred());
        d.TotalesImpuestoTrasladoLocalMonto = d.TotalImpuestoTrasladoLocal = amount(localTransferred);
        d.TotalesImpuestoISRRetenidoMonto10 = d.TotalISRRetenido = amount(isr);
        d.TotalIVARetenido = amount(ivaWithheld);
        d.TotalRetencionesFederales = amount(federalWithheld());
        d.TotalesImpuestoRetenidoLocalMonto = d.TotalImpuestoRetenidoLocal = amount(localWithheld);
        for (double Document::*bucket :
             {&Document::TotalesImpuestoIVARetenidoMonto4, &Document::TotalesImpuestoIVARetenidoMonto5,
              &Document::TotalesImpuestoIVARetenidoMonto7_3, &Document::TotalesImpuestoIVARetenidoMonto10,
              &Document::TotalesImpuestoIVARetenidoMonto10_6, &Document::TotalesImpuestoIVARetenidoMonto11,
              &Document::TotalesImpuestoIVARetenidoMonto16})
            d.*bucket = amount(cents(d.*bucket));
    }
};

}  // namespace

void settleCfdiAmounts(Document& d, bool linesCarryTheirDiscounts) {
    double discountTotal = 0;
    for (const auto& discount : d.documentDiscounts()->records()) discountTotal += discount->TotalDescuentoMonto;
    const Cents hostDiscount = cents(discountTotal);
    const Cents hostSubTotal = cents(d.TotalesSubTotal);
    const Cents hostTotal = cents(d.TotalesTotal);
    // Rounding may leave up to a cent per line between the host's figures.
    const Cents tolerance = std::max<Cents>(1, static_cast<Cents>(d.documentItems()->records().size()));

    Cents lines = showLinesBeforeDiscounts(d, discountParts(d, linesCarryTheirDiscounts, discountTotal));
    if (std::llabs(lines - hostDiscount - hostSubTotal) > tolerance) {
        refuse(d, "sus partidas suman " + amountText(lines) + " y, menos " + amountText(hostDiscount) +
                      " de descuentos, dan " + amountText(lines - hostDiscount) + ", pero su subtotal es " +
                      amountText(hostSubTotal));
    } else if (hostDiscount == 0 || lines < hostSubTotal) {
        adjustLargestLine(d, hostSubTotal - lines);
        lines = hostSubTotal;
    }
    const Cents discount = lines - hostSubTotal;
    settleDiscountRecords(d, discount);

    Taxes taxes(d);
    const Cents difference = hostTotal - (hostSubTotal + taxes.net());
    const bool settled = difference == 0 || (std::llabs(difference) <= tolerance && taxes.absorb(difference));
    if (!settled && d.amountsRefusal().empty())
        refuse(d, "su total es " + amountText(hostTotal) + ", pero su subtotal " + amountText(hostSubTotal) +
                      " más impuestos trasladados (" + amountText(taxes.federalTransferred() + taxes.localTransferred) +
                      ") menos impuestos retenidos (" + amountText(taxes.federalWithheld() + taxes.localWithheld) +
                      ") da " + amountText(hostSubTotal + taxes.net()));
    taxes.write(d);

    d.TotalesSubTotalBruto = amount(lines);
    d.TotalesDescuentoMonto = amount(discount);
    d.TotalesSubTotal = amount(hostSubTotal);
    d.TotalesTotal = amount(hostTotal);
}

}  // namespace cfdi::loader
