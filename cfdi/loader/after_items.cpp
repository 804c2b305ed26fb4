// The after-items pass: negative lines (rebates) become a discount spread over the other lines,
// or the lines' own discounts are gathered into the document discounts by rate; then the
// document's amounts the CFDI carries.

#include "cfdi/loader/figures.h"
#include "cfdi/loader/load_state.h"
#include "cfdi/model/cfdi_figures.h"
#include "cfdi/model/collections.h"
#include "cfdi/model/line_taxes.h"
#include "core/to_number.h"
#include "platform/runtime/text.h"

namespace cfdi::loader {

namespace {

using model::DocumentItem;
using model::LineTax;

double roundedRate(double rate) { return core::toNumber(automation::Variant(rate), 4); }

// A share of a pool over its base (the rebates were checked to have one).
double share(double pool, double base) {
    const double denominator = base + pool;
    return denominator == 0 ? 0 : pool / denominator;
}

// One discount into the document discounts: the first discount of the same rate (to 4
// decimals) absorbs it, else a new one keyed by the rate is added with `newRate`.
void mergeDiscount(Document& d, double rate, double base, double amount, double newRate) {
    const double rounded = roundedRate(rate);
    auto discounts = d.documentDiscounts();
    for (const auto& discount : discounts->records()) {
        if (roundedRate(discount->TotalDescuentoTasa) != rounded) continue;
        discount->TotalDescuentoBase += base;
        discount->TotalDescuentoMonto += amount;
        return;
    }
    auto discount = discounts->add("ID" + runtime::numberToText(rounded));
    discount->Cliente = d.Cliente;
    discount->TotalDescuentoBase = base;
    discount->TotalDescuentoTasa = newRate;
    discount->TotalDescuentoMonto = amount;
}

void mergeLine(Document& d, const DocumentItem& line, double newRate) {
    mergeDiscount(d, line.ConceptoExDescuentoTasa, line.ConceptoExDescuentoBase, line.ConceptoExDescuentoMonto, newRate);
}

bool isRebate(const DocumentItem& line) { return line.ConceptoExImporteLista <= 0; }

// A rebate that carries a tax at a rate no other line carries it at (or less of it than the
// rebate takes off), or that is exempt of VAT where no other line is, cannot be taken off any
// line: the document is refused, naming the rebate, the tax and its rate.
void refuseRebate(Document& d, std::size_t position, const DocumentItem& rebate, const LineTax& tax) {
    if (!d.amountsRefusal().empty()) return;
    const bool exempt = &tax == &model::TransferredVat && rebate.vatExempt();
    d.refuseAmounts("La bonificación de la partida " + std::to_string(position) + " (" + rebate.ConceptoDescription +
                    ", " + bookedText(figures::micros(rebate.ConceptoExImporteLista)) + ") " +
                    (exempt ? "está exenta de IVA, y ninguna otra partida del documento exenta de IVA tiene un importe "
                              "del cual descontarla"
                            : "lleva " + std::string(tax.label) + " a la tasa " + model::rateText(rebate.*tax.rate) +
                                  " %, y ninguna otra partida del documento lo lleva a esa tasa por un importe del "
                                  "cual descontarla") +
                    ". El CFDI no se genera; corrija la tasa de la bonificación o el documento");
}

// The base of the exempt lines, rebates included (as the base totals of the rates are).
double exemptBase(Document& d) {
    double base = 0;
    for (const auto& line : d.documentItems()->records())
        if (line->vatExempt()) base += line->ConceptoExImpuestoBase;
    return base;
}

// The VAT of a rebate comes off the lines of its rate (rates 0, 11 and 16, or exempt) or off
// the whole subtotal (any other rate): there must be something there.
bool rebatesHaveVatLines(Document& d, const NegativePools& pools) {
    std::size_t position = 0;
    const double exempt = exemptBase(d);
    for (const auto& line : d.documentItems()->records()) {
        ++position;
        if (!isRebate(*line)) continue;
        const double rate = line->ConceptoExImpuestoTasa;
        const double base = line->vatExempt() ? exempt + pools.exempt
                            : rate == 0    ? d.TotalesImpuestoIVABase0 + pools.rate0
                            : rate == 11 ? d.TotalesImpuestoIVABase11 + pools.rate11
                            : rate == 16 ? d.TotalesImpuestoIVABase16 + pools.rate16
                                         : d.TotalesSubTotal + pools.otherRates;
        if (base <= 0) {
            refuseRebate(d, position, *line, model::TransferredVat);
            return false;
        }
    }
    return true;
}

// A rebate's other taxes (withheld, IEPS, local) come off the lines that carry the same tax at
// the same rate, in proportion to what each carries, so that every tax of the document stays
// the sum of its lines.
bool spreadRebateTaxes(Document& d) {
    const auto lines = d.documentItems()->records();
    for (const LineTax* tax : model::lineTaxes()) {
        if (tax == &model::TransferredVat) continue;  // recomputed on the reduced lines
        for (std::size_t n = 0; n < lines.size(); ++n) {
            DocumentItem& rebate = *lines[n];
            if (!isRebate(rebate) || rebate.*tax->amount == 0) continue;
            double carried = 0;
            for (const auto& line : lines)
                if (!isRebate(*line) && (*line).*tax->amount != 0 && model::sameRate((*line).*tax->rate, rebate.*tax->rate))
                    carried += (*line).*tax->amount;
            if (carried <= 0 || carried + rebate.*tax->amount < 0) {
                refuseRebate(d, n + 1, rebate, *tax);
                return false;
            }
            for (const auto& line : lines) {
                DocumentItem& l = *line;
                if (isRebate(l) || l.*tax->amount == 0 || !model::sameRate(l.*tax->rate, rebate.*tax->rate)) continue;
                const double part = l.*tax->amount / carried;
                l.*tax->amount += rebate.*tax->amount * part;
                l.*tax->base += rebate.*tax->base * part;
            }
        }
    }
    return true;
}

double rateShare(const Document& d, const NegativePools& pools, const DocumentItem& line, double exemptBase) {
    const double rate = line.ConceptoExImpuestoTasa;
    if (line.vatExempt()) return share(pools.exempt, exemptBase);
    if (rate == 0) return share(pools.rate0, d.TotalesImpuestoIVABase0);
    if (rate == 11) return share(pools.rate11, d.TotalesImpuestoIVABase11);
    if (rate == 16) return share(pools.rate16, d.TotalesImpuestoIVABase16);
    return 0;
}

// Gives false when the document was refused for a rebate nothing can carry.
bool spreadNegativeLines(Document& d, const NegativePools& pools) {
    if (!rebatesHaveVatLines(d, pools) || !spreadRebateTaxes(d)) return false;
    const double otherShare = share(pools.otherRates, d.TotalesSubTotal);
    const double exempt = exemptBase(d);
    auto items = d.documentItems();
    for (const auto& line : items->records()) {
        const double lineShare = 1 - (1 - otherShare) * (1 - rateShare(d, pools, *line, exempt));
        if (isRebate(*line)) {
            items->remove(automation::Variant(line->Key));
            continue;
        }
        // The line keeps its own discount at its own rate and takes its part of the rebate
        // besides, on what it was worth before: both as the sale gives them.
        const double before = line->ConceptoImporte;
        line->ConceptoValorUnitario = line->ConceptoValorUnitario * (1 - lineShare);
        line->ConceptoImporte = before * (1 - lineShare);
        const double rebated = before - line->ConceptoImporte;
        if (line->ConceptoExDescuentoTasa != 0) mergeLine(d, *line, roundedRate(line->ConceptoExDescuentoTasa));
        mergeDiscount(d, lineShare * 100, before, rebated, lineShare * 100);
        line->ConceptoExDescuentoMonto += rebated;
        line->ConceptoExDescuentoTasa = line->ConceptoExDescuentoBase != 0
                                            ? line->ConceptoExDescuentoMonto / line->ConceptoExDescuentoBase * 100
                                            : lineShare * 100;
        line->ConceptoExImpuestoBase = line->ConceptoImporte;
        line->ConceptoExImpuestoMonto = line->ConceptoExImpuestoTasa * line->ConceptoExImpuestoBase / 100;
    }
    d.TotalesImpuestoIVABase0 = d.TotalesImpuestoIVAMonto0 = 0;
    d.TotalesImpuestoIVABase11 = d.TotalesImpuestoIVAMonto11 = 0;
    d.TotalesImpuestoIVABase16 = d.TotalesImpuestoIVAMonto16 = 0;
    d.TotalIVATrasladado = 0;
    for (const auto& line : items->records()) addTransferredIva(d, *line);
    // The federal transfers follow the recomputed IVA, so the document's totals agree again.
    d.TotalTrasladosFederales = d.TotalIEPSTrasladado + d.TotalIVATrasladado;
    return true;
}

void mergeLineDiscounts(Document& d) {
    for (const auto& line : d.documentItems()->records())
        if (line->ConceptoExDescuentoTasa != 0) mergeLine(d, *line, roundedRate(line->ConceptoExDescuentoTasa));
}

}  // namespace

void settleDiscounts(const LoadState& state, Document& d, const NegativePools& pools) {
    const bool merged = pools.total > 0 || !state.cascadingDiscounts;
    // What the host booked, before the rebates are spread over the lines.
    const Booking booking = readBooking(d, state.cascadingDiscounts);
    if (pools.total > 0) {
        if (!spreadNegativeLines(d, pools)) return;
    } else if (!state.cascadingDiscounts) {
        mergeLineDiscounts(d);
    }
    settleCfdiAmounts(d, merged, booking);
}

}  // namespace cfdi::loader
