// The amounts a CFDI carries, settled once the discounts are: the sale as the host booked it, in
// the schema's exact decimals. Each line is shown before its own discount, at the amount the
// host booked (a discounted line at its list amount, to the decimals the host books), with the
// host's price as its unit value (to six decimals, as the schema allows); the authority accepts
// such an amount whenever it lies within the rounding of quantity by unit value. The subtotal is
// the lines' sum, the discount whatever takes it to the host's subtotal (its lines' own
// discounts, its rebates, the document's discounts, and the rounding of one document; or that
// subtotal to the cent where the host rounded a subtotal of finer decimals into a total to the
// cent), the total the host's; the taxes are settled by the host's rule (tax_settling.cpp). Only figures that
// contradict each other beyond that rounding (a cent per figure) refuse the sale, naming them
// with the decimals the host booked; nothing is stamped with figures of our own.

#include <algorithm>
#include <cstdlib>
#include <string>

#include "cfdi/loader/figures.h"
#include "cfdi/loader/load_state.h"
#include "cfdi/model/cfdi_figures.h"
#include "cfdi/model/collections.h"
#include "platform/runtime/text.h"

namespace cfdi::loader {

namespace {

using figures::Micros;
using model::DocumentItem;

// What the sale takes off the line itself: its own discount and the document's cascading
// discounts reckoned on it.
double ownDiscount(const DocumentItem& l) {
    return l.ConceptoExDescuentoMonto + l.ConceptoExDescuentoMonto1 + l.ConceptoExDescuentoMonto2 +
           l.ConceptoExDescuentoMonto3 + l.ConceptoExDescuentoMonto4;
}

// The line as the CFDI shows it, before its own discount: its booked amount, or, discounted,
// its list amount to the decimals its booked amount has (at least cents). What the discount
// itself comes to is the host's to say (a rate kept rounded, a discounted price rounded): the
// CFDI carries no line discount, only the document's. Refuses the document for an amount
// outside the authority's rounding of quantity × unit value.
Micros showLine(Document& d, std::size_t position, const DocumentItem& line) {
    const Micros unit = figures::micros(line.ConceptoExPrecioLista);
    const Micros booked = figures::micros(line.ConceptoImporte);
    const bool discounted = ownDiscount(line) != 0;
    const int decimals = std::max(2, figures::decimalsOf(booked));
    const Micros shown = discounted ? figures::roundedTo(line.ConceptoExImporteLista, decimals) : booked;
    const figures::Limits limits = figures::lineAmountLimits(line.ConceptoCantidad, unit, figures::decimalsOf(shown));
    if (shown < limits.lower || shown > limits.upper) {
        const Micros product = figures::roundedTo(line.ConceptoCantidad * figures::value(unit), decimals);
        refuseFigures(d, "la partida " + std::to_string(position) + " (" + line.ConceptoDescription + ") tiene " +
                             (discounted ? "importe de lista (ConceptoExImporteLista) " : "importe (ConceptoImporte) ") +
                             bookedText(shown) + ", pero su cantidad por su valor unitario, " +
                             runtime::decimalText(line.ConceptoCantidad, 6) + " × " +
                             runtime::decimalText(figures::value(unit), 6) + ", da " + bookedText(product));
    }
    return shown;
}

// Lines of more decimals than a subtotal the host rounded up (to the cent, say) come to less
// than it by less than its last digit, which no discount can show: each line is shown to the
// subtotal's decimals instead, rounded as usual, then those nearest the other unit moved to it
// until they make the subtotal. A line's unit on either side of its amount lies within the
// authority's rounding of it. False when there are too few lines to move.
bool showInTheSubTotalsUnits(std::vector<std::pair<DocumentItem*, Micros>>& lines, Micros subTotal) {
    const Micros unit = figures::unitOf(subTotal);
    Micros left = subTotal;
    std::vector<std::pair<Micros, std::size_t>> nearness;  // how near the other unit, which line
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const Micros amount = lines[n].second;
        lines[n].second = figures::toUnit(amount, unit);
        left -= lines[n].second;
        nearness.emplace_back(amount - lines[n].second, n);
    }
    const Micros step = left > 0 ? unit : -unit;
    std::stable_sort(nearness.begin(), nearness.end(),
                     [&](const auto& a, const auto& b) { return a.first * step > b.first * step; });
    for (const auto& [near, n] : nearness) {
        if (left == 0 || near * step <= 0) break;
        lines[n].second += step;
        left -= step;
    }
    return left == 0;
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

// The lines and what the host took off them, as the clerk names each, against the subtotal.
void refuseSubTotal(Document& d, const Booking& booking, Micros subTotal) {
    const std::pair<Micros, const char*> discounts[] = {{booking.shownTotal - booking.kept, "descuentos de partida"},
                                                        {booking.rebates, "bonificaciones"},
                                                        {booking.documentDiscounts, "descuentos del documento"}};
    std::vector<std::string> taken;
    for (const auto& [amount, name] : discounts)
        if (amount != 0) taken.push_back(bookedText(amount) + " de " + name);
    std::string less;
    for (std::size_t n = 0; n < taken.size(); ++n)
        less += (n == 0 ? "" : n + 1 == taken.size() ? " y " : ", ") + taken[n];
    const Micros net = booking.kept - booking.rebates - booking.documentDiscounts;
    refuseFigures(d, "sus partidas suman " + bookedText(booking.shownTotal) +
                         (less.empty() ? "" : " y, menos " + less + ", dan " + bookedText(net)) +
                         ", pero su subtotal es " + bookedText(subTotal));
}

}  // namespace

std::string bookedText(Micros amount) { return model::microsText(amount, amount % figures::PerCent != 0 ? 4 : 2); }

void refuseFigures(Document& d, const std::string& why) {
    if (!d.amountsRefusal().empty()) return;
    d.refuseAmounts("Los importes del documento no cuadran: " + why +
                    ". El CFDI no se genera con importes distintos de los registrados; corrija el documento");
}

Booking readBooking(Document& d, bool documentDiscountsApart) {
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
        const Micros booked = figures::micros(line->ConceptoImporte);
        if (line->ConceptoExImporteLista <= 0) {
            booking.rebates -= booked;
            continue;
        }
        const Micros shown = showLine(d, position, *line);
        booking.shown[line.get()] = shown;
        booking.shownTotal += shown;
        booking.kept += booked;
    }
    booking.taxes = bookedTaxes(d);
    return booking;
}

void settleCfdiAmounts(Document& d, bool linesCarryTheirDiscounts, const Booking& booking) {
    const Micros hostSubTotal = figures::micros(d.TotalesSubTotal);
    const Micros hostTotal = figures::micros(d.TotalesTotal);

    // The kept lines, each as the CFDI shows it.
    std::vector<std::pair<DocumentItem*, Micros>> shown;
    for (const auto& line : d.documentItems()->records()) {
        const auto found = booking.shown.find(line.get());
        shown.emplace_back(line.get(), found != booking.shown.end() ? found->second
                                                                    : figures::micros(line->ConceptoImporte));
    }
    // The lines' booked amounts, rebates and the document's own discounts less, are the
    // subtotal, to a cent per figure; the lines before their discounts come to no less than it
    // but by a rounding.
    const Micros net = booking.kept - booking.rebates - booking.documentDiscounts;
    Micros lines = booking.shownTotal;
    if (std::llabs(net - hostSubTotal) > booking.discountFigures * figures::PerCent ||
        lines - hostSubTotal <= -figures::PerCent)
        refuseSubTotal(d, booking, hostSubTotal);
    const Micros subTotal = settleTaxes(d, hostSubTotal, hostTotal, booking.taxes);
    if (lines < subTotal && !showInTheSubTotalsUnits(shown, subTotal)) refuseSubTotal(d, booking, hostSubTotal);
    lines = 0;
    for (const auto& [line, gross] : shown) {
        const Micros booked = figures::micros(line->ConceptoImporte);
        line->ConceptoImporte = figures::value(gross);
        line->ConceptoValorUnitario = figures::value(figures::micros(line->ConceptoExPrecioLista));
        if (linesCarryTheirDiscounts) {
            line->ConceptoExDescuentoMonto = figures::value(std::max<Micros>(gross - booked, 0));
            line->ConceptoExDescuentoTasa =
                line->ConceptoExDescuentoBase != 0 ? line->ConceptoExDescuentoMonto / line->ConceptoExDescuentoBase * 100 : 0;
        }
        lines += gross;
    }

    const Micros discount = std::max<Micros>(lines - subTotal, 0);
    settleDiscountRecords(d, discount);

    d.TotalesSubTotalBruto = figures::value(lines);
    d.TotalesDescuentoMonto = figures::value(discount);
    d.TotalesSubTotal = figures::value(subTotal);
    d.TotalesTotal = figures::value(hostTotal);
}

}  // namespace cfdi::loader
