// The amounts a CFDI carries, settled once the discounts are: the sale as the host booked it, in
// the schema's exact decimals. Each line is shown before its own discount, at the amount the
// host booked (a discounted line at its list amount, to the decimals the host books), with the
// host's price as its unit value (to six decimals, as the schema allows); the authority accepts
// such an amount whenever it lies within the rounding of quantity by unit value. The subtotal is
// the lines' sum, the discount what takes it to the host's subtotal, the total the host's; the
// taxes are settled line by line (tax_settling.cpp). Only figures that contradict each other
// beyond the rounding of one document (a cent per figure) refuse the sale, naming them as the
// clerk reads money; nothing is stamped with figures of our own.

#include <algorithm>
#include <cstdlib>
#include <string>

#include "cfdi/loader/figures.h"
#include "cfdi/loader/load_state.h"
#include "cfdi/model/collections.h"
#include "platform/runtime/text.h"

namespace cfdi::loader {

namespace {

using figures::Micros;
using figures::moneyText;
using model::DocumentItem;

// What the sale takes off the line itself: its own discount and the document's cascading
// discounts reckoned on it.
double ownDiscount(const DocumentItem& l) {
    return l.ConceptoExDescuentoMonto + l.ConceptoExDescuentoMonto1 + l.ConceptoExDescuentoMonto2 +
           l.ConceptoExDescuentoMonto3 + l.ConceptoExDescuentoMonto4;
}

std::string lineName(std::size_t position, const DocumentItem& line) {
    return "la partida " + std::to_string(position) + " (" + line.ConceptoDescription + ")";
}

// The line as the CFDI shows it, before its own discount: its booked amount, or, discounted,
// its list amount to the decimals its booked amount has (at least cents). Refuses the document
// for an amount outside the authority's rounding of quantity × unit value, or a discount other
// than what takes the shown amount to the booked one (beyond a cent).
Micros showLine(Document& d, std::size_t position, const DocumentItem& line, bool linesCarryTheirDiscounts) {
    const Micros unit = figures::micros(line.ConceptoExPrecioLista);
    const Micros booked = figures::micros(line.ConceptoImporte);
    const bool discounted = ownDiscount(line) != 0;
    const int decimals = std::max(2, figures::decimalsOf(booked));
    const Micros shown = discounted ? figures::roundedTo(line.ConceptoExImporteLista, decimals) : booked;
    const figures::Limits limits = figures::lineAmountLimits(line.ConceptoCantidad, unit, figures::decimalsOf(shown));
    if (shown < limits.lower || shown > limits.upper) {
        const Micros product = figures::micros(line.ConceptoCantidad * figures::value(unit));
        refuseFigures(d, lineName(position, line) + " tiene " +
                             (discounted ? "importe de lista (ConceptoExImporteLista) " : "importe (ConceptoImporte) ") +
                             moneyText(shown) + ", pero su cantidad por su valor unitario, " +
                             runtime::decimalText(line.ConceptoCantidad, 6) + " × " +
                             runtime::decimalText(figures::value(unit), 6) + ", da " + moneyText(product));
    } else if (discounted && linesCarryTheirDiscounts && ownDiscount(line) == line.ConceptoExDescuentoMonto &&
               std::llabs(shown - booked - figures::micros(line.ConceptoExDescuentoMonto)) > figures::PerCent) {
        refuseFigures(d, lineName(position, line) + " tiene descuento (ConceptoExDescuentoMonto) " +
                             moneyText(figures::micros(line.ConceptoExDescuentoMonto)) + ", pero de su importe de lista " +
                             moneyText(shown) + " a su importe " + moneyText(booked) + " van " +
                             moneyText(shown - booked));
    }
    return shown;
}

// The document discounts as the CFDI's discount, adding up to it exactly: what the booking
// leaves (the rounding of its lines) goes to the largest.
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

Booking readBooking(Document& d, bool linesCarryTheirDiscounts, bool documentDiscountsApart) {
    Booking booking;
    if (documentDiscountsApart) {
        for (const auto& record : d.documentDiscounts()->records()) {
            booking.documentDiscounts += figures::micros(record->TotalDescuentoMonto);
            ++booking.discountFigures;
        }
    }
    std::size_t position = 0;
    for (const auto& line : d.documentItems()->records()) {
        ++position;
        booking.lines += figures::micros(line->ConceptoImporte);
        if (line->ConceptoExImporteLista > 0)
            booking.shown[line.get()] = showLine(d, position, *line, linesCarryTheirDiscounts);
    }
    booking.taxes = bookedTaxes(d);
    return booking;
}

void settleCfdiAmounts(Document& d, bool linesCarryTheirDiscounts, const Booking& booking) {
    const Micros hostSubTotal = figures::micros(d.TotalesSubTotal);
    const Micros hostTotal = figures::micros(d.TotalesTotal);

    Micros lines = 0;
    for (const auto& line : d.documentItems()->records()) {
        const Micros net = figures::micros(line->ConceptoImporte);
        const auto shown = booking.shown.find(line.get());
        const Micros gross = shown != booking.shown.end() ? shown->second : net;
        line->ConceptoImporte = figures::value(gross);
        line->ConceptoValorUnitario = figures::value(figures::micros(line->ConceptoExPrecioLista));
        if (linesCarryTheirDiscounts) {
            line->ConceptoExDescuentoMonto = figures::value(gross - net);
            line->ConceptoExDescuentoTasa =
                line->ConceptoExDescuentoBase != 0 ? line->ConceptoExDescuentoMonto / line->ConceptoExDescuentoBase * 100 : 0;
        }
        lines += gross;
    }

    // The lines' booked amounts, rebates and the document's own discounts less, are the
    // subtotal, to a cent per figure.
    const Micros discount = lines - hostSubTotal;
    const Micros net = booking.lines - booking.documentDiscounts;
    if (discount < 0 || std::llabs(net - hostSubTotal) > booking.discountFigures * figures::PerCent)
        refuseFigures(d, "sus partidas suman " + moneyText(lines) + " y, menos " + moneyText(lines - net) +
                             " de descuentos, dan " + moneyText(net) + ", pero su subtotal es " + moneyText(hostSubTotal));
    settleDiscountRecords(d, std::max<Micros>(discount, 0));
    settleTaxes(d, hostSubTotal, hostTotal, booking.taxes);

    d.TotalesSubTotalBruto = figures::value(lines);
    d.TotalesDescuentoMonto = figures::value(std::max<Micros>(discount, 0));
    d.TotalesSubTotal = figures::value(hostSubTotal);
    d.TotalesTotal = figures::value(hostTotal);
}

}  // namespace cfdi::loader
