// The document's taxes as the host booked them. A host rounds all the taxes of a document one
// way: each line's tax to the cent, every tax of a kind and rate the sum of its lines; or each
// tax as the exact sum of its lines rounded to the cent. The host's total tells which; the
// settled total's cents are put on the lines of that tax whose rounding gave them, so that the
// CFDI's lines still add up to it. The host's figures are those of its lines before a rebate is
// spread over them: where the spread lines round to other cents, the difference goes onto that
// tax's own lines.

#include <algorithm>
#include <functional>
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
using model::DocumentItem;
using model::LineTax;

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
    Micros booked = 0;   // the sum of the lines' taxes to the cent
    Micros settled = 0;  // what the CFDI carries
    const HostTax* host = nullptr;  // the host's of the same tax and rate

    Micros sign() const { return tax->transferred ? 1 : -1; }
    // What the host booked of it, before any rebate was spread: its lines' cents, or its exact
    // sum rounded to the cent.
    Micros byLines() const { return host ? host->booked : booked; }
    Micros onItsSum() const { return figures::cents(figures::value(host ? host->exact : exact)); }
};

// Each line's taxes to the cent, gathered by kind and rate, each beside the host's.
std::vector<TaxTotal> bookLineTaxes(Document& d, const std::vector<HostTax>& host) {
    std::vector<TaxTotal> totals;
    for (const auto& line : d.documentItems()->records()) {
        for (const LineTax* tax : model::lineTaxes()) {
            double& amount = (*line).*tax->amount;
            if (amount == 0) continue;
            const double rate = (*line).*tax->rate;
            auto total = std::find_if(totals.begin(), totals.end(), [&](const TaxTotal& t) {
                return t.tax == tax && model::sameRate(t.rate, rate);
            });
            if (total == totals.end()) total = totals.insert(totals.end(), TaxTotal{tax, rate, {}});
            const Micros exact = figures::micros(amount);
            const Micros booked = figures::cents(amount);
            amount = figures::value(booked);
            total->lines.push_back({line.get(), exact});
            total->exact += exact;
            total->booked += booked;
        }
    }
    for (TaxTotal& t : totals) {
        const auto same = std::find_if(host.begin(), host.end(), [&](const HostTax& h) {
            return h.tax == t.tax && model::sameRate(h.rate, t.rate);
        });
        if (same != host.end()) t.host = &*same;
        t.settled = t.byLines();
    }
    return totals;
}

// The host rounds every tax of a document one way: each line's tax to the cent, or each tax
// on its sum. Its total tells which (where both give it, the lines' cents are as much the
// host's); where neither does, a tax moves from its lines' cents towards its rounded sum, never
// beyond, one after the other until the total is reached. False when no such figures make it.
bool settleDifference(std::vector<TaxTotal>& totals, Micros difference) {
    Micros onSums = 0;
    for (const TaxTotal& t : totals) onSums += t.sign() * (t.onItsSum() - t.byLines());
    if (onSums == difference) {
        for (TaxTotal& t : totals) t.settled = t.onItsSum();
        return true;
    }
    Micros left = difference;
    for (TaxTotal& t : totals) {
        const Micros room = t.sign() * (t.onItsSum() - t.byLines());
        if (left == 0 || (room > 0) != (left > 0)) continue;
        const Micros move = room > 0 ? std::min(room, left) : std::max(room, left);
        t.settled = t.byLines() + t.sign() * move;
        left -= move;
    }
    return left == 0;
}

// A total moved from its lines' sum: the cents go to the lines whose own rounding left them
// (the largest remainder first), then to the largest lines.
void pinOnLines(TaxTotal& t) {
    Micros move = t.settled - t.booked;
    if (move == 0) return;
    const Micros step = move > 0 ? figures::PerCent : -figures::PerCent;
    auto remainder = [&](const LineShare& s) { return s.exact - figures::micros((*s.line).*t.tax->amount); };
    std::vector<LineShare> order = t.lines;
    std::stable_sort(order.begin(), order.end(), [&](const LineShare& a, const LineShare& b) {
        return remainder(a) * step > remainder(b) * step;
    });
    for (std::size_t i = 0; move != 0; i = (i + 1) % order.size()) {
        double& amount = (*order[i].line).*t.tax->amount;
        amount = figures::value(figures::micros(amount) + step);
        move -= step;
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
            if (same == taxes.end()) same = taxes.insert(taxes.end(), HostTax{tax, rate, 0, 0});
            same->booked += figures::cents(amount);
            same->exact += figures::micros(amount);
        }
    }
    return taxes;
}

void settleTaxes(Document& d, Micros subTotal, Micros total, const std::vector<HostTax>& host) {
    std::vector<TaxTotal> totals = bookLineTaxes(d, host);
    Micros transferred = 0, withheld = 0;
    for (const TaxTotal& t : totals) (t.tax->transferred ? transferred : withheld) += t.settled;
    const Micros difference = total - (subTotal + transferred - withheld);
    if (difference != 0 && !settleDifference(totals, difference)) {
        refuseFigures(d, "su total es " + figures::moneyText(total) + ", pero su subtotal " +
                             figures::moneyText(subTotal) + " más impuestos trasladados (" +
                             figures::moneyText(transferred) + ") menos impuestos retenidos (" +
                             figures::moneyText(withheld) + ") da " +
                             figures::moneyText(subTotal + transferred - withheld));
    } else {
        for (TaxTotal& t : totals) pinOnLines(t);
    }
    writeTotals(d);
}

}  // namespace cfdi::loader
