// The amounts a CFDI carries, settled once the discounts are: the sale as the host booked it, in
// the schema's exact decimals. Each line is shown before its discounts, its amount its quantity
// times its unit value as the host holds them (the unit value to six decimals, as the schema
// allows), as the schema asks of a line; the subtotal is their sum, the discount what takes it
// to the host's subtotal, the total the host's; the taxes are settled line by line
// (tax_settling.cpp). A sale whose figures the schema cannot hold so is refused with the line
// and figure named, and one whose discounts are more than the subtotal's own rounding (a cent)
// from what takes its lines to its subtotal with both amounts named, rather than stamped with
// figures of our own.

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "cfdi/loader/figures.h"
#include "cfdi/loader/load_state.h"
#include "cfdi/model/cfdi_figures.h"
#include "cfdi/model/collections.h"
#include "platform/runtime/text.h"

namespace cfdi::loader {

namespace {

using figures::Micros;
using model::DocumentItem;

// What the sale takes off the line: its own discount, its part of a rebate, and the document's
// cascading discounts reckoned on it.
double saleDiscount(const DocumentItem& l) {
    return l.ConceptoExDescuentoMonto + l.ConceptoExDescuentoMonto1 + l.ConceptoExDescuentoMonto2 +
           l.ConceptoExDescuentoMonto3 + l.ConceptoExDescuentoMonto4;
}

// The line before its discounts as the CFDI shows it, quantity × unit value; nothing after
// refusing the document for it.
std::optional<Micros> showLine(Document& d, std::size_t position, DocumentItem& line) {
    const Micros unit = figures::micros(line.ConceptoExPrecioLista);
    line.ConceptoValorUnitario = figures::value(unit);
    const Micros net = figures::micros(line.ConceptoImporte);
    const auto gross = figures::product(line.ConceptoCantidad, unit);
    const std::string name = "la partida " + std::to_string(position) + " (" + line.ConceptoDescription + ")";
    const std::string product = runtime::decimalText(line.ConceptoCantidad, 6) + " × " +
                                runtime::decimalText(figures::value(unit), 6);
    if (!gross) {
        refuseFigures(d, name + " tiene cantidad por valor unitario " + product +
                             " con más de los seis decimales que admite el importe de un concepto del CFDI");
        return std::nullopt;
    }
    const bool discounted = saleDiscount(line) != 0;
    if (net > *gross || (!discounted && net != *gross)) {
        refuseFigures(d, name + " vale " + model::microsText(net) + (discounted ? " después de sus descuentos" : "") +
                             ", pero su cantidad por su valor unitario es " + product + " = " +
                             model::microsText(*gross) +
                             ", y el CFDI exige que el importe de un concepto sea su cantidad por su valor unitario "
                             "(de a lo más seis decimales)");
        return std::nullopt;
    }
    return gross;
}

// The document discounts as the CFDI's discount, adding up to it exactly: what the rounding of
// the subtotal leaves (under a cent) goes to the largest.
void settleDiscountRecords(Document& d, Micros discount) {
    std::shared_ptr<model::DocumentDiscount> largest;
    Micros sum = 0;
    for (const auto& record : d.documentDiscounts()->records()) {
        record->TotalDescuentoMonto = figures::value(figures::micros(record->TotalDescuentoMonto));
        sum += figures::micros(record->TotalDescuentoMonto);
        if (!largest || record->TotalDescuentoMonto > largest->TotalDescuentoMonto) largest = record;
    }
    if (largest)
        largest->TotalDescuentoMonto = figures::value(figures::micros(largest->TotalDescuentoMonto) + discount - sum);
}

}  // namespace

void refuseFigures(Document& d, const std::string& why) {
    if (!d.amountsRefusal().empty()) return;
    d.refuseAmounts("Los importes del documento no cuadran: " + why +
                    ". El CFDI no se genera con importes distintos de los registrados; corrija el documento");
}

void settleCfdiAmounts(Document& d, bool linesCarryTheirDiscounts) {
    const Micros hostSubTotal = figures::micros(d.TotalesSubTotal);
    const Micros hostTotal = figures::micros(d.TotalesTotal);
    Micros saleDiscounts = 0;
    for (const auto& discount : d.documentDiscounts()->records()) saleDiscounts += figures::micros(discount->TotalDescuentoMonto);

    Micros lines = 0;
    std::size_t position = 0;
    for (const auto& line : d.documentItems()->records()) {
        const Micros net = figures::micros(line->ConceptoImporte);
        const Micros gross = showLine(d, ++position, *line).value_or(net);
        line->ConceptoImporte = figures::value(gross);
        if (linesCarryTheirDiscounts) {
            line->ConceptoExDescuentoMonto = figures::value(gross - net);
            line->ConceptoExDescuentoTasa =
                line->ConceptoExDescuentoBase != 0 ? line->ConceptoExDescuentoMonto / line->ConceptoExDescuentoBase * 100 : 0;
        }
        lines += gross;
    }

    const Micros discount = lines - hostSubTotal;
    if (discount < 0 || std::llabs(discount - saleDiscounts) > figures::PerCent)
        refuseFigures(d, "sus partidas suman " + model::microsText(lines) + " y, menos " +
                             model::microsText(saleDiscounts) + " de descuentos, dan " +
                             model::microsText(lines - saleDiscounts) + ", pero su subtotal es " +
                             model::microsText(hostSubTotal));
    settleDiscountRecords(d, std::max<Micros>(discount, 0));
    settleTaxes(d, hostSubTotal, hostTotal);

    d.TotalesSubTotalBruto = figures::value(lines);
    d.TotalesDescuentoMonto = figures::value(std::max<Micros>(discount, 0));
    d.TotalesSubTotal = figures::value(hostSubTotal);
    d.TotalesTotal = figures::value(hostTotal);
}

}  // namespace cfdi::loader
