// The document's taxes as the host booked them. A host rounds all the taxes of a document one
// way: each line's tax, every tax of a kind and rate the sum of its lines; or each tax as the
// exact sum of its lines rounded; to the cent or, a host that keeps its taxes to finer decimals
// (four, or those its header shows), to those. The host's total tells which; a host that keeps
// finer taxes and rounds its total to the cent is carried to the cent, each figure moving no
// further than its own rounding. The settled total is put on the lines of that tax, so that the
// CFDI's lines still add up to it. The host's figures are those of its lines before a rebate is
// spread over them: where the spread lines round otherwise, the difference goes onto that tax's
// own lines. Every figure moves in whole units of the precision it is kept in, so each step
// reaches its target or gives up at once.

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cfdi/loader/figures.h"
#include "cfdi/loader/load_state.h"
#include "cfdi/model/cfdi_figures.h"
#include "cfdi/model/collections.h"
#include "cfdi/model/line_taxes.h"

namespace cfdi::loader {

namespace {

using figures::Micros;
using figures::PerCent;
using model::DocumentItem;
using model::LineTax;

// The finer decimals hosts keep a tax to: four.
constexpr Micros FourDecimals = 100;
// How far a figure rounded to the cent lies from what it rounds, at most.
constexpr Micros HalfACent = PerCent / 2;

struct LineShare {
    DocumentItem* line;
    Micros exact;  // the line's tax as the host's figures give it, to the millionth
};

// One tax of the document at one rate.
struct TaxTotal {
    const LineTax* tax;
    double rate;
    std::vector<LineShare> lines;
    Micros exact = 0;    // the sum of the lines' exact taxes
    Micros settled = 0;  // what the CFDI carries
    Micros unit = PerCent;  // the precision it is settled in
    const HostTax* host = nullptr;  // the host's of the same tax and rate

    Micros sign() const { return tax->transferred ? 1 : -1; }
    // The unit it is kept in under a header kept in `unit`s: a local tax is always kept to the
    // cent, as the local-taxes complement carries it.
    Micros in(Micros unit) const { return tax->impuesto == "LOCAL" ? std::max(unit, PerCent) : unit; }
    // What the host booked of it, before any rebate was spread, to whole `unit`s: its lines'
    // taxes each rounded, or its exact sum rounded.
    Micros byLines(Micros headerUnit) const {
        const Micros unit = in(headerUnit);
        Micros sum = 0;
        if (host) {
            for (Micros line : host->lines) sum += figures::toUnit(line, unit);
        } else {
            for (const LineShare& share : lines) sum += figures::toUnit(share.exact, unit);
        }
        return sum;
    }
    Micros onItsSum(Micros headerUnit) const { return figures::toUnit(host ? host->exact : exact, in(headerUnit)); }
};

// One way a host rounds every tax, in the unit it keeps them to.
using Rule = Micros (TaxTotal::*)(Micros) const;
constexpr Rule Rules[] = {&TaxTotal::byLines, &TaxTotal::onItsSum};

// Each line's taxes, gathered by kind and rate, each beside the host's.
std::vector<TaxTotal> gatherLineTaxes(Document& d, const std::vector<HostTax>& host) {
    std::vector<TaxTotal> totals;
    for (const auto& line : d.documentItems()->records()) {
        for (const LineTax* tax : model::lineTaxes()) {
            const double amount = (*line).*tax->amount;
            if (amount == 0) continue;
            const double rate = (*line).*tax->rate;
            auto total = std::find_if(totals.begin(), totals.end(), [&](const TaxTotal& t) {
                return t.tax == tax && model::sameRate(t.rate, rate);
            });
            if (total == totals.end()) total = totals.insert(totals.end(), TaxTotal{tax, rate, {}});
            const Micros exact = figures::micros(amount);
            total->lines.push_back({line.get(), exact});
            total->exact += exact;
        }
    }
    for (TaxTotal& t : totals) {
        const auto same = std::find_if(host.begin(), host.end(), [&](const HostTax& h) {
            return h.tax == t.tax && model::sameRate(h.rate, t.rate);
        });
        if (same != host.end()) t.host = &*same;
        t.settled = t.byLines(PerCent);
    }
    return totals;
}

// What the taxes make by `rule` in `unit`s: the transferred less the withheld.
Micros sumBy(const std::vector<TaxTotal>& totals, Rule rule, Micros unit) {
    Micros sum = 0;
    for (const TaxTotal& t : totals) sum += t.sign() * (t.*rule)(unit);
    return sum;
}

// Where one tax may lie: from `start`, within `low` to `high`, in whole `unit`s.
struct Room {
    Micros start, low, high, unit;
};

// Every tax by one rule, when their figures make `taxes` (transferred less withheld).
bool byOneRule(std::vector<TaxTotal>& totals, Micros taxes, Rule rule, Micros unit) {
    if (sumBy(totals, rule, unit) != taxes) return false;
    for (TaxTotal& t : totals) {
        t.settled = (t.*rule)(unit);
        t.unit = t.in(unit);
    }
    return true;
}

// Each tax from its start towards `taxes`, within its room, one after the other, each in whole
// units of its own (`unit` the finest of them): the taxes make `taxes` exactly, or this gives
// false.
bool withinRoom(std::vector<TaxTotal>& totals, Micros taxes, Micros unit,
                const std::function<Room(const TaxTotal&)>& roomOf) {
    std::vector<Micros> settled;
    Micros left = taxes;
    for (const TaxTotal& t : totals) {
        settled.push_back(roomOf(t).start);
        left -= t.sign() * settled.back();
    }
    if (left % unit != 0) return false;
    for (std::size_t n = 0; n < totals.size() && left != 0; ++n) {
        const Room room = roomOf(totals[n]);
        // Raising a transferred tax, or lowering a withheld one, raises the total.
        const Micros direction = (left > 0 ? 1 : -1) * totals[n].sign();
        const Micros available = direction > 0 ? room.high - room.start : room.start - room.low;
        const Micros wanted = left > 0 ? left : -left;
        const Micros move = std::min(std::max<Micros>(available, 0), wanted - wanted % room.unit);
        settled[n] += direction * move;
        left -= (left > 0 ? 1 : -1) * move;
    }
    if (left != 0) return false;
    for (std::size_t n = 0; n < totals.size(); ++n) {
        totals[n].settled = settled[n];
        totals[n].unit = roomOf(totals[n]).unit;
    }
    return true;
}

// The host's rule in one precision: every tax from its lines, or every tax on its sum.
bool byAnyRule(std::vector<TaxTotal>& totals, Micros taxes, Micros unit) {
    for (Rule rule : Rules)
        if (byOneRule(totals, taxes, rule, unit)) return true;
    return false;
}

// Where neither rule makes it: each tax from its lines towards its sum, never beyond.
bool mixingRules(std::vector<TaxTotal>& totals, Micros taxes, Micros unit) {
    return withinRoom(totals, taxes, unit, [unit](const TaxTotal& t) {
        const Micros lines = t.byLines(unit), sum = t.onItsSum(unit);
        return Room{lines, std::min(lines, sum), std::max(lines, sum), t.in(unit)};
    });
}

// A total to the cent of figures kept finer: the subtotal (`subTotal`, or carried to a cent
// beside it) and the taxes carried so that they make the host's total exactly, each figure
// moving no further than its own rounding. First as a host that keeps its taxes to the cent
// books them under the subtotal's nearer cent; then, where the host's finer taxes by one rule
// round to its total (the total within half a cent of their sum), each tax to the cent within
// half a cent of its finer figure under that same cent, or else each tax within half a cent of
// that figure in the finer decimals under the subtotal as booked; last, the taxes to the cent
// under the subtotal's other cent (a host that cut its total down). Gives the subtotal carried,
// or nothing.
std::optional<Micros> carriedToTheCent(std::vector<TaxTotal>& totals, Micros subTotal, Micros total, Micros fine) {
    const Micros nearer = figures::toUnit(subTotal, PerCent);
    if (nearer != subTotal && byAnyRule(totals, total - nearer, PerCent)) return nearer;
    auto rounded = [&](Rule rule) {
        const Micros off = total - subTotal - sumBy(totals, rule, fine);
        return off >= -HalfACent && off <= HalfACent;
    };
    for (Rule rule : Rules) {
        if (rounded(rule) && withinRoom(totals, total - nearer, PerCent, [&](const TaxTotal& t) {
                const Micros figure = (t.*rule)(fine);
                return Room{figures::toUnit(figure, PerCent), figures::upToUnit(figure - HalfACent, PerCent),
                            figures::downToUnit(figure + HalfACent, PerCent), PerCent};
            }))
            return nearer;
    }
    for (Rule rule : Rules) {
        if (rounded(rule) && withinRoom(totals, total - subTotal, fine, [&](const TaxTotal& t) {
                const Micros figure = (t.*rule)(fine), unit = t.in(fine);
                return Room{figure, figures::upToUnit(figure - HalfACent, unit),
                            figures::downToUnit(figure + HalfACent, unit), unit};
            }))
            return subTotal;
    }
    const Micros other = nearer > subTotal ? nearer - PerCent : nearer + PerCent;
    if (nearer != subTotal && byAnyRule(totals, total - other, PerCent)) return other;
    return std::nullopt;
}

// The settled total on the tax's lines: each line's tax to the unit the total was settled in,
// and what they lack a unit at a time to the lines whose own rounding left it (the largest
// remainder first), round after round.
void pinOnLines(TaxTotal& t) {
    if (t.lines.empty()) return;
    const Micros unit = t.unit;
    Micros sum = 0;
    for (const LineShare& share : t.lines) {
        const Micros rounded = figures::toUnit(share.exact, unit);
        (*share.line).*t.tax->amount = figures::value(rounded);
        sum += rounded;
    }
    const Micros steps = (t.settled - sum) / unit;  // whole: the total and every line are whole units
    if (steps == 0) return;
    const Micros step = steps > 0 ? unit : -unit;
    auto remainder = [&](const LineShare& s) { return s.exact - figures::micros((*s.line).*t.tax->amount); };
    std::vector<LineShare> order = t.lines;
    std::stable_sort(order.begin(), order.end(), [&](const LineShare& a, const LineShare& b) {
        return remainder(a) * step > remainder(b) * step;
    });
    const Micros count = static_cast<Micros>(order.size());
    const Micros rounds = (steps > 0 ? steps : -steps) / count, extra = (steps > 0 ? steps : -steps) % count;
    for (Micros n = 0; n < count; ++n) {
        double& amount = (*order[n].line).*t.tax->amount;
        amount = figures::value(figures::micros(amount) + step * (rounds + (n < extra ? 1 : 0)));
    }
}

double sumOf(Document& d, double DocumentItem::*field, const std::function<bool(const DocumentItem&)>& take) {
    Micros sum = 0;
    for (const auto& line : d.documentItems()->records())
        if (take(*line)) sum += figures::micros((*line).*field);
    return figures::value(sum);
}

// The document's tax totals from its lines' taxes.
void writeTotals(Document& d) {
    auto all = [](const DocumentItem&) { return true; };
    auto vatAt = [](double rate) { return [rate](const DocumentItem& l) { return l.ConceptoExImpuestoTasa == rate; }; };
    d.TotalesImpuestoIVAMonto0 = sumOf(d, &DocumentItem::ConceptoExImpuestoMonto, vatAt(0));
    d.TotalesImpuestoIVAMonto11 = sumOf(d, &DocumentItem::ConceptoExImpuestoMonto, vatAt(11));
    d.TotalesImpuestoIVAMonto16 = sumOf(d, &DocumentItem::ConceptoExImpuestoMonto, vatAt(16));
    d.TotalIVATrasladado = sumOf(d, &DocumentItem::ConceptoExImpuestoMonto, all);
    d.TotalesImpuestoIEPSMonto = d.TotalIEPSTrasladado = sumOf(d, &DocumentItem::ConceptoExIEPSMonto, all);
    d.TotalTrasladosFederales = figures::value(figures::micros(d.TotalIVATrasladado) + figures::micros(d.TotalIEPSTrasladado));

    for (double Document::*bucket :
         {&Document::TotalesImpuestoIVARetenidoMonto4, &Document::TotalesImpuestoIVARetenidoMonto5,
          &Document::TotalesImpuestoIVARetenidoMonto7_3, &Document::TotalesImpuestoIVARetenidoMonto10,
          &Document::TotalesImpuestoIVARetenidoMonto10_6, &Document::TotalesImpuestoIVARetenidoMonto11,
          &Document::TotalesImpuestoIVARetenidoMonto16})
        d.*bucket = 0;
    for (const auto& line : d.documentItems()->records())
        if (const WithheldBucket* bucket = withheldBucket(line->ConceptoExRetencionIVATasa))
            d.*bucket->amount = figures::value(figures::micros(d.*bucket->amount) +
                                               figures::micros(line->ConceptoExRetencionIVAMonto));
    d.TotalIVARetenido = sumOf(d, &DocumentItem::ConceptoExRetencionIVAMonto, all);
    d.TotalesImpuestoISRRetenidoMonto10 = d.TotalISRRetenido = sumOf(d, &DocumentItem::ConceptoExRetencionISRMonto, all);
    d.TotalRetencionesFederales = figures::value(figures::micros(d.TotalIVARetenido) + figures::micros(d.TotalISRRetenido));

    d.TotalesImpuestoTrasladoLocalMonto = d.TotalImpuestoTrasladoLocal =
        sumOf(d, &DocumentItem::ConceptoExImpuestoTrasladoLocalMonto, all);
    d.TotalesImpuestoRetenidoLocalMonto = d.TotalImpuestoRetenidoLocal =
        sumOf(d, &DocumentItem::ConceptoExImpuestoRetenidoLocalMonto, all);
}

}  // namespace

std::vector<HostTax> bookedTaxes(Document& d) {
    std::vector<HostTax> taxes;
    for (const auto& line : d.documentItems()->records()) {
        for (const LineTax* tax : model::lineTaxes()) {
            const double amount = (*line).*tax->amount;
            if (amount == 0) continue;
            const double rate = (*line).*tax->rate;
            auto same = std::find_if(taxes.begin(), taxes.end(), [&](const HostTax& t) {
                return t.tax == tax && model::sameRate(t.rate, rate);
            });
            if (same == taxes.end()) same = taxes.insert(taxes.end(), HostTax{tax, rate, {}});
            same->lines.push_back(figures::micros(amount));
            same->exact += same->lines.back();
        }
    }
    return taxes;
}

Micros settleTaxes(Document& d, Micros subTotal, Micros total, const std::vector<HostTax>& host) {
    std::vector<TaxTotal> totals = gatherLineTaxes(d, host);
    // A header that shows fractions of a cent is kept to the finer decimals hosts keep (four),
    // or to those it shows beyond them; one that shows none may still keep its taxes so.
    const bool fineHeader = subTotal % PerCent != 0 || total % PerCent != 0;
    const Micros fine = std::min({FourDecimals, figures::unitOf(subTotal), figures::unitOf(total)});
    const Micros taxes = total - subTotal;
    bool settled = byAnyRule(totals, taxes, PerCent);
    if (!settled && fineHeader)
        settled = mixingRules(totals, taxes, PerCent) || byAnyRule(totals, taxes, fine) ||
                  mixingRules(totals, taxes, fine);
    Micros carried = subTotal;
    if (!settled && total % PerCent == 0) {
        // The host rounded its total to the cent: the figures are carried to the cent.
        if (const auto subTotalCarried = carriedToTheCent(totals, subTotal, total, fine)) {
            settled = true;
            carried = *subTotalCarried;
        }
    }
    if (!settled && !fineHeader) settled = mixingRules(totals, taxes, PerCent);
    if (!settled) {
        // Named in the decimals the host booked its header in.
        const Micros booked = fineHeader ? fine : PerCent;
        Micros transferred = 0, withheld = 0;
        for (TaxTotal& t : totals) {
            t.settled = t.byLines(booked);
            t.unit = t.in(booked);
            (t.tax->transferred ? transferred : withheld) += t.settled;
        }
        refuseFigures(d, "su total es " + model::microsText(total) + ", pero su subtotal " +
                             model::microsText(subTotal) + " más impuestos trasladados (" +
                             model::microsText(transferred) + ") menos impuestos retenidos (" +
                             model::microsText(withheld) + ") da " +
                             model::microsText(subTotal + transferred - withheld));
    }
    for (TaxTotal& t : totals) pinOnLines(t);
    writeTotals(d);
    return carried;
}

}  // namespace cfdi::loader
