// The after-items pass: negative lines become a discount spread over the other lines, or the
// lines' own discounts are gathered into the document discounts by rate; then the document's
// amounts the CFDI carries.

#include "cfdi/loader/load_state.h"
#include "cfdi/model/collections.h"
#include "core/to_number.h"
#include "platform/automation/error.h"
#include "platform/runtime/text.h"

namespace cfdi::loader {

namespace {

using model::DocumentItem;

// The original runtime's number for a division by zero.
constexpr int DivisionByZero = 11;

double roundedRate(double rate) { return core::toNumber(automation::Variant(rate), 4); }

// A share of a pool over its base; a zero base cannot carry the pool.
double share(double pool, double base) {
    const double denominator = base + pool;
    if (denominator == 0) automation::raise(DivisionByZero, "División entre cero");
    return pool / denominator;
}

// One line's discount into the document discounts: the first discount of the same rate (to 4
// decimals) absorbs it, else a new one keyed by the rate is added with `newRate`.
void mergeLine(Document& d, const DocumentItem& line, double newRate) {
    const double rate = roundedRate(line.ConceptoExDescuentoTasa);
    auto discounts = d.documentDiscounts();
    for (const auto& discount : discounts->records()) {
        if (roundedRate(discount->TotalDescuentoTasa) != rate) continue;
        discount->TotalDescuentoBase += line.ConceptoExDescuentoBase;
        discount->TotalDescuentoMonto += line.ConceptoExDescuentoMonto;
        return;
    }
    auto discount = discounts->add("ID" + runtime::numberToText(rate));
    discount->Cliente = d.Cliente;
    discount->TotalDescuentoBase = line.ConceptoExDescuentoBase;
    discount->TotalDescuentoTasa = newRate;
    discount->TotalDescuentoMonto = line.ConceptoExDescuentoMonto;
}

double rateShare(const Document& d, const NegativePools& pools, double rate) {
    if (rate == 0) return share(pools.rate0, d.TotalesImpuestoIVABase0);
    if (rate == 11) return share(pools.rate11, d.TotalesImpuestoIVABase11);
    if (rate == 16) return share(pools.rate16, d.TotalesImpuestoIVABase16);
    return 0;
}

void spreadNegativeLines(Document& d, const NegativePools& pools) {
    const double otherShare = share(pools.otherRates, d.TotalesSubTotal);
    auto items = d.documentItems();
    for (const auto& line : items->records()) {
        const double lineShare = 1 - (1 - otherShare) * (1 - rateShare(d, pools, line->ConceptoExImpuestoTasa));
        if (line->ConceptoExImporteLista > 0) {
            line->ConceptoValorUnitario = line->ConceptoValorUnitario * (1 - lineShare);
            line->ConceptoImporte = line->ConceptoImporte * (1 - lineShare);
            line->ConceptoExDescuentoTasa = lineShare * 100;
            line->ConceptoExDescuentoMonto = line->ConceptoExDescuentoTasa * line->ConceptoExDescuentoBase / 100;
            mergeLine(d, *line, line->ConceptoExDescuentoTasa);
            line->ConceptoExImpuestoBase = line->ConceptoImporte;
            line->ConceptoExImpuestoMonto = line->ConceptoExImpuestoTasa * line->ConceptoExImpuestoBase / 100;
        } else {
            items->remove(automation::Variant(line->Key));
        }
    }
    d.TotalesImpuestoIVABase0 = d.TotalesImpuestoIVAMonto0 = 0;
    d.TotalesImpuestoIVABase11 = d.TotalesImpuestoIVAMonto11 = 0;
    d.TotalesImpuestoIVABase16 = d.TotalesImpuestoIVAMonto16 = 0;
    d.TotalIVATrasladado = 0;
    for (const auto& line : items->records()) addTransferredIva(d, *line);
    // The federal transfers follow the recomputed IVA, so the document's totals agree again.
    d.TotalTrasladosFederales = d.TotalIEPSTrasladado + d.TotalIVATrasladado;
}

void mergeLineDiscounts(Document& d) {
    for (const auto& line : d.documentItems()->records())
        if (line->ConceptoExDescuentoTasa != 0) mergeLine(d, *line, roundedRate(line->ConceptoExDescuentoTasa));
}

}  // namespace

void settleDiscounts(const LoadState& state, Document& d, const NegativePools& pools) {
    const bool merged = pools.total > 0 || !state.cascadingDiscounts;
    if (pools.total > 0) spreadNegativeLines(d, pools);
    else if (!state.cascadingDiscounts) mergeLineDiscounts(d);
    settleCfdiAmounts(d, merged);
}

}  // namespace cfdi::loader
