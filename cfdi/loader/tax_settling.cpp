// The document's taxes as the host booked them. A host rounds all the taxes of a document one
// way: each line's tax, every tax of a kind and rate the sum of its lines; or each tax as the
// exact sum of its lines rounded; to the cent or, a host that keeps its taxes to finer decimals
// (four, or those its header shows), to those; a half unit away from zero or to the even unit (a
// host that rounds half to even, or in binary doubles). Only the host's subtotal and total are
// read, so its total tells the way; where it tells more than one, the CFDI carries figures within
// half a cent of each where there are such, and a host's figures to the cent go out as booked
// only where every reading of figures kept to four decimals with that total lies within half a
// cent of them. A total with fractions of a cent is read in its finer decimals before the cent.
// A host that keeps finer figures and rounds its total to the cent is carried to the cent, each
// figure moving no further than its own rounding. Local taxes go out to the cent whatever the
// header (their complement carries two decimals): a host that keeps them finer has them carried
// to the cent, its federal taxes taking up the difference, each within half a cent of its own
// figure. A withheld federal tax is held to half a cent as the one figure of all its rates that
// the CFDI shows. The settled total is put on the lines of that tax, so that the CFDI's lines
// still add up to it. The host's figures are those of its lines before a rebate is spread over
// them: where the spread lines round otherwise, the difference goes onto that tax's own lines.
// Every figure moves in whole units of the precision it is kept in, so each step reaches its
// target or gives up at once.

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cfdi/loader/figures.h"
#include "cfdi/loader/load_state.h"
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

// How a host rounds every tax of a document: each line's tax, or the exact sum of its lines.
enum class Rule { ByLines, OnItsSum };

// The way a host keeps every tax: by a rule, in whole `unit`s, a half unit away from zero or to
// the even unit, its local taxes to the cent (as their complement carries them) or in those
// units too.
struct Way {
    Rule rule;
    Micros unit;
    bool halfToEven = false;
    bool localsToTheCent = true;
};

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
    bool local() const { return tax->impuesto == "LOCAL"; }
    // A withheld federal tax is one figure of all its rates in the CFDI, as in a host's header.
    bool oneFigureOfAllRates() const { return !tax->transferred && !local(); }
    // The unit the CFDI carries it in when read in `unit`s: a local tax never finer than the cent.
    Micros carried(Micros unit) const { return local() ? std::max(unit, PerCent) : unit; }
    Micros unitIn(const Way& way) const { return way.localsToTheCent ? carried(way.unit) : way.unit; }

    // The host's figure of it by `way`, and the lowest and highest a half unit rounded either
    // way gives: from its lines' taxes as booked before any rebate was spread, or their sum.
    struct Span {
        Micros figure = 0, low = 0, high = 0;
    };
    Span span(const Way& way) const {
        const Micros unit = unitIn(way);
        Span s;
        auto add = [&](Micros exact) {
            s.figure += way.halfToEven ? figures::toEvenUnit(exact, unit) : figures::toUnit(exact, unit);
            s.low += figures::upToUnit(exact - unit / 2, unit);
            s.high += figures::downToUnit(exact + unit / 2, unit);
        };
        if (way.rule == Rule::OnItsSum) {
            add(host ? host->exact : exact);
        } else if (host) {
            for (Micros line : host->lines) add(line);
        } else {
            for (const LineShare& share : lines) add(share.exact);
        }
        return s;
    }
    Micros figure(const Way& way) const { return span(way).figure; }
};

// The ways of a host that keeps its taxes in `unit`s, a half unit away from zero first, as most
// do: to the cent, its lines' taxes first, as most hosts book them; finer, the sum first, as a
// header keeps a tax of four decimals (a currency column) that its lines, which keep a rate and
// no amount, do not.
std::vector<Way> waysIn(Micros unit, bool localsToTheCent = true) {
    std::vector<Way> ways;
    const Rule first = unit < PerCent ? Rule::OnItsSum : Rule::ByLines;
    const Rule second = first == Rule::ByLines ? Rule::OnItsSum : Rule::ByLines;
    for (bool halfToEven : {false, true})
        for (Rule rule : {first, second}) ways.push_back({rule, unit, halfToEven, localsToTheCent});
    return ways;
}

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
        t.settled = t.figure(Way{Rule::ByLines, PerCent});
    }
    return totals;
}

// Every tax's figure by one way, in the order of the totals.
using Reading = std::vector<Micros>;

Reading readingBy(const std::vector<TaxTotal>& totals, const Way& way) {
    Reading reading;
    for (const TaxTotal& t : totals) reading.push_back(t.figure(way));
    return reading;
}

// What the taxes of a reading make: the transferred less the withheld.
Micros taxesOf(const std::vector<TaxTotal>& totals, const Reading& reading) {
    Micros sum = 0;
    for (std::size_t n = 0; n < totals.size(); ++n) sum += totals[n].sign() * reading[n];
    return sum;
}

// The figures the CFDI shows of the taxes, each the taxes (by their place among the totals) it
// adds up: one per tax, but one of all the rates of a withheld federal tax.
using Figure = std::vector<std::size_t>;

std::vector<Figure> figuresShown(const std::vector<TaxTotal>& totals) {
    std::vector<Figure> shown;
    for (std::size_t n = 0; n < totals.size(); ++n) {
        auto same = std::find_if(shown.begin(), shown.end(), [&](const Figure& f) {
            return totals[n].oneFigureOfAllRates() && totals[f[0]].tax == totals[n].tax;
        });
        if (same == shown.end()) shown.push_back({n});
        else same->push_back(n);
    }
    return shown;
}

Micros sumOf(const Figure& figure, const Reading& reading) {
    Micros sum = 0;
    for (std::size_t n : figure) sum += reading[n];
    return sum;
}

// Every figure the CFDI shows of one reading lies within half a cent of the other's.
bool agree(const std::vector<TaxTotal>& totals, const Reading& a, const Reading& b) {
    for (const Figure& figure : figuresShown(totals)) {
        const Micros apart = sumOf(figure, a) - sumOf(figure, b);
        if (apart > HalfACent || apart < -HalfACent) return false;
    }
    return true;
}

// The readings of `ways` whose taxes make what `makes` accepts, each once.
std::vector<Reading> readingsMaking(const std::vector<TaxTotal>& totals, const std::vector<Way>& ways,
                                    const std::function<bool(Micros)>& makes) {
    std::vector<Reading> readings;
    for (const Way& way : ways) {
        Reading reading = readingBy(totals, way);
        if (makes(taxesOf(totals, reading)) && std::find(readings.begin(), readings.end(), reading) == readings.end())
            readings.push_back(std::move(reading));
    }
    return readings;
}

// Every tax as `reading` gives it in `unit`s (a local tax in cents).
void takeReading(std::vector<TaxTotal>& totals, const Reading& reading, Micros unit) {
    for (std::size_t n = 0; n < totals.size(); ++n) {
        totals[n].settled = reading[n];
        totals[n].unit = totals[n].carried(unit);
    }
}

// The first of the ways (all in one unit) whose figures make `taxes`.
bool byAnyWay(std::vector<TaxTotal>& totals, Micros taxes, const std::vector<Way>& ways) {
    const std::vector<Reading> making =
        readingsMaking(totals, ways, [taxes](Micros sum) { return sum == taxes; });
    if (making.empty()) return false;
    takeReading(totals, making[0], ways[0].unit);
    return true;
}

// Where one figure may lie: from what its taxes start from, within `low` to `high`, in whole
// `unit`s.
struct Room {
    std::vector<Micros> starts;  // one per tax of the figure
    Micros low, high, unit;
    Micros start() const {
        Micros sum = 0;
        for (Micros s : starts) sum += s;
        return sum;
    }
};

// Each figure from its start towards `taxes`, within its room, one after the other, each in
// whole units of its own (what it moves going onto its first tax): the taxes make `taxes`
// exactly, or this gives false.
bool withinRoom(std::vector<TaxTotal>& totals, Micros taxes, const std::vector<Figure>& shown,
                const std::function<Room(const Figure&)>& roomOf) {
    std::vector<Room> rooms;
    Micros left = taxes, finest = PerCent;
    for (const Figure& figure : shown) {
        rooms.push_back(roomOf(figure));
        const Room& room = rooms.back();
        if (room.low > room.high || room.start() < room.low || room.start() > room.high) return false;
        left -= totals[figure[0]].sign() * room.start();
        finest = std::min(finest, room.unit);
    }
    if (left % finest != 0) return false;
    std::vector<Micros> moved;
    for (std::size_t n = 0; n < shown.size(); ++n) {
        const Room& room = rooms[n];
        moved.push_back(0);
        if (left == 0) continue;
        // Raising a transferred tax, or lowering a withheld one, raises the total.
        const Micros direction = (left > 0 ? 1 : -1) * totals[shown[n][0]].sign();
        const Micros available = direction > 0 ? room.high - room.start() : room.start() - room.low;
        const Micros wanted = left > 0 ? left : -left;
        const Micros move = std::min(available, wanted - wanted % room.unit);
        moved.back() = direction * move;
        left -= (left > 0 ? 1 : -1) * move;
    }
    if (left != 0) return false;
    for (std::size_t n = 0; n < shown.size(); ++n) {
        for (std::size_t k = 0; k < shown[n].size(); ++k) {
            TaxTotal& t = totals[shown[n][k]];
            t.settled = rooms[n].starts[k] + (k == 0 ? moved[n] : 0);
            t.unit = rooms[n].unit;
        }
    }
    return true;
}

// Where no one rule makes it: each tax from its lines towards its sum in `unit`s, never beyond
// them (nor beyond a half unit rounded the other way).
bool mixingRules(std::vector<TaxTotal>& totals, Micros taxes, Micros unit) {
    std::vector<Figure> each;
    for (std::size_t n = 0; n < totals.size(); ++n) each.push_back({n});
    return withinRoom(totals, taxes, each, [&](const Figure& figure) {
        const TaxTotal& t = totals[figure[0]];
        const TaxTotal::Span lines = t.span({Rule::ByLines, unit}), sum = t.span({Rule::OnItsSum, unit});
        return Room{{lines.figure}, std::min(lines.low, sum.low), std::max(lines.high, sum.high), t.carried(unit)};
    });
}

// Each figure the CFDI shows within half a cent of what every one of `readings` makes of it, its
// taxes in whole `unit`s (a local tax in cents), from the first reading's: the taxes make `taxes`
// exactly, or this gives false.
bool withinHalfACentOfEach(std::vector<TaxTotal>& totals, Micros taxes, Micros unit,
                           const std::vector<Reading>& readings) {
    const std::vector<Figure> shown = figuresShown(totals);
    return withinRoom(totals, taxes, shown, [&](const Figure& figure) {
        const Micros own = totals[figure[0]].carried(unit);
        Micros low = sumOf(figure, readings[0]) - HalfACent, high = low + 2 * HalfACent;
        for (const Reading& reading : readings) {
            low = std::max(low, sumOf(figure, reading) - HalfACent);
            high = std::min(high, sumOf(figure, reading) + HalfACent);
        }
        Room room{{}, figures::upToUnit(low, own), figures::downToUnit(high, own), own};
        for (std::size_t n : figure) room.starts.push_back(figures::toUnit(readings[0][n], own));
        // From the nearest it may be to the first reading's.
        room.starts[0] += std::clamp(room.start(), room.low, std::max(room.low, room.high)) - room.start();
        return room;
    });
}

// A total with fractions of a cent: the host keeps finer figures, and they make it exactly. Its
// taxes kept in `fine` units (the local ones to the cent), as booked where every reading of taxes
// to the cent that makes the total too lies within half a cent of them, else within half a cent
// of both; or taxes to the cent; a host that keeps its local taxes finer too has them carried to
// the cent, its other taxes taking up what that moves; or each tax between its two rules. Gives
// whether any does.
bool settleUnderAFineTotal(std::vector<TaxTotal>& totals, Micros taxes, Micros fine) {
    auto making = [taxes](Micros sum) { return sum == taxes; };
    const std::vector<Reading> kept = readingsMaking(totals, waysIn(fine), making);
    const std::vector<Reading> inCents = readingsMaking(totals, waysIn(PerCent), making);
    if (!kept.empty()) {
        if (!std::all_of(inCents.begin(), inCents.end(), [&](const Reading& c) { return agree(totals, kept[0], c); }) &&
            withinHalfACentOfEach(totals, taxes, fine, {kept[0], inCents[0]}))
            return true;
        takeReading(totals, kept[0], fine);
        return true;
    }
    if (!inCents.empty()) {
        takeReading(totals, inCents[0], PerCent);
        return true;
    }
    for (const Reading& k : readingsMaking(totals, waysIn(fine, false), making))
        if (withinHalfACentOfEach(totals, taxes, fine, {k})) return true;
    return mixingRules(totals, taxes, PerCent) || mixingRules(totals, taxes, fine);
}

// A total to the cent (`total`) over a subtotal to the cent or finer (`subTotal`). A subtotal
// that shows fractions of a cent is first read as finer figures making the total exactly. Then
// the readings of a host of taxes to the cent that make the total under the subtotal's nearer
// cent, and those of a host of taxes kept to four decimals whose sum rounds to the total: taxes
// to the cent as booked where every such four-decimal reading lies within half a cent of them;
// else, for each four-decimal reading in turn, figures within half a cent of both it and the
// first to the cent, or of it alone (the taxes to the cent making the total by their own
// rounding, which a host of four decimals never sees); else the taxes to the cent. Each reading
// within half a cent goes out to the cent under the nearer cent where it can, else in the finer
// decimals under the subtotal as booked. Last, a finer subtotal at its other cent with taxes to
// the cent (a host that cut its total down), or a subtotal to the cent with each tax between its
// two rules. Gives the subtotal carried, or nothing.
std::optional<Micros> settleUnderATotalToTheCent(std::vector<TaxTotal>& totals, Micros subTotal, Micros total,
                                                 Micros fine) {
    const bool fineSubTotal = subTotal % PerCent != 0;
    if (fineSubTotal &&
        (byAnyWay(totals, total - subTotal, waysIn(fine)) || mixingRules(totals, total - subTotal, fine)))
        return subTotal;
    const Micros nearer = figures::toUnit(subTotal, PerCent);
    const std::vector<Reading> inCents =
        readingsMaking(totals, waysIn(PerCent), [&](Micros sum) { return sum == total - nearer; });
    // A host that keeps its taxes to four decimals keeps its local taxes so too, as it computes
    // them alike, or to the cent.
    std::vector<Reading> kept;
    for (bool localsToTheCent : {false, true}) {
        for (Reading& reading : readingsMaking(totals, waysIn(fine, localsToTheCent), [&](Micros sum) {
                 const Micros off = total - subTotal - sum;
                 return off >= -HalfACent && off <= HalfACent;
             }))
            if (std::find(kept.begin(), kept.end(), reading) == kept.end()) kept.push_back(std::move(reading));
    }
    // Within half a cent of each of `readings`, to the cent or in the finer decimals.
    auto nearEach = [&](const std::vector<Reading>& readings) -> std::optional<Micros> {
        if (withinHalfACentOfEach(totals, total - nearer, PerCent, readings)) return nearer;
        if (withinHalfACentOfEach(totals, total - subTotal, fine, readings)) return subTotal;
        return std::nullopt;
    };
    for (const Reading& reading : inCents) {
        if (std::all_of(kept.begin(), kept.end(), [&](const Reading& k) { return agree(totals, reading, k); })) {
            takeReading(totals, reading, PerCent);
            return nearer;
        }
    }
    for (const Reading& k : kept) {
        if (!inCents.empty())
            if (const auto carried = nearEach({k, inCents[0]})) return carried;
        if (const auto carried = nearEach({k})) return carried;
    }
    if (!inCents.empty()) {
        takeReading(totals, inCents[0], PerCent);
        return nearer;
    }
    if (fineSubTotal) {
        const Micros other = nearer > subTotal ? nearer - PerCent : nearer + PerCent;
        if (byAnyWay(totals, total - other, waysIn(PerCent))) return other;
        return std::nullopt;
    }
    if (mixingRules(totals, total - subTotal, PerCent)) return subTotal;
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
    const Micros fine = std::min({FourDecimals, figures::unitOf(subTotal), figures::unitOf(total)});
    std::optional<Micros> carried;
    if (total % PerCent != 0) {
        if (settleUnderAFineTotal(totals, total - subTotal, fine)) carried = subTotal;
    } else {
        carried = settleUnderATotalToTheCent(totals, subTotal, total, fine);
    }
    if (!carried) {
        // The taxes its lines give, in the decimals the host booked its header in.
        const bool fineHeader = subTotal % PerCent != 0 || total % PerCent != 0;
        const Way booked{Rule::ByLines, fineHeader ? fine : PerCent};
        Micros transferred = 0, withheld = 0;
        for (TaxTotal& t : totals) {
            t.settled = t.figure(booked);
            t.unit = t.unitIn(booked);
            (t.tax->transferred ? transferred : withheld) += t.settled;
        }
        refuseFigures(d, "su total es " + bookedText(total) + ", pero su subtotal " + bookedText(subTotal) +
                             " más impuestos trasladados (" + bookedText(transferred) +
                             ") menos impuestos retenidos (" + bookedText(withheld) + ") da " +
                             bookedText(subTotal + transferred - withheld));
        carried = subTotal;
    }
    for (TaxTotal& t : totals) pinOnLines(t);
    writeTotals(d);
    return *carried;
}

}  // namespace cfdi::loader
