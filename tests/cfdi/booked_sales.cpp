#include "tests/cfdi/booked_sales.h"

#include <algorithm>
#include <cstdlib>
#include <random>
#include <sstream>

#include "platform/xml/document.h"

namespace booked_sales {

namespace {

using Micros = long long;
using Big = __int128;

Big power10(int n) {
    Big p = 1;
    while (n-- > 0) p *= 10;
    return p;
}

// value / 10^from as a number of 10^-to units, half away from zero.
Big roundDown(Big value, int from, int to) {
    if (from < to) return value * power10(to - from);
    const Big unit = power10(from - to);
    const Big magnitude = (value < 0 ? -value : value);
    const Big rounded = (magnitude + unit / 2) / unit;
    return value < 0 ? -rounded : rounded;
}

// value / 10^from as a number of 10^-to units, a half to the even unit.
Big roundEven(Big value, int from, int to) {
    if (from <= to) return value * power10(to - from);
    const Big unit = power10(from - to);
    Big whole = value / unit, rest = value % unit;
    if (rest < 0) {
        rest += unit;
        --whole;
    }
    if (2 * rest > unit || (2 * rest == unit && whole % 2 != 0)) ++whole;
    return whole;
}

// Millionths as whole cents at or above them, at or below them.
Big roundDownToCent(Micros micros) {
    const Big cents = micros / 10000;
    return micros % 10000 < 0 ? cents - 1 : cents;
}
Big roundUpToCent(Micros micros) { return -roundDownToCent(-micros); }

// A decimal text of a whole number of 10^-decimals units.
std::string decimal(Big units, int decimals) {
    const bool negative = units < 0;
    Big magnitude = negative ? -units : units;
    std::string digits;
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(magnitude % 10)));
        magnitude /= 10;
    } while (magnitude != 0);
    if (decimals > 0) {
        if (static_cast<int>(digits.size()) <= decimals) digits.insert(0, decimals + 1 - digits.size(), '0');
        digits.insert(digits.size() - decimals, ".");
    }
    return (negative ? "-" : "") + digits;
}

Micros toMicros(Big units, int decimals) { return static_cast<Micros>(units * power10(6 - decimals)); }

int decimalsOf(Micros amount) {
    int decimals = 6;
    for (Micros rest = std::llabs(amount); decimals > 0 && rest % 10 == 0; rest /= 10) --decimals;
    return decimals;
}

std::string rateKey(double rate) {
    std::ostringstream text;
    text << rate;
    return text.str();
}

// A rate as a whole number of 10^-4 units (rates have at most four decimals).
Big rateUnits(double rate) { return static_cast<Big>(std::llround(rate * 10000)); }

// amount (10^-6 units) × rate %, to the cent and to the millionth, half away from zero, in
// millionths.
Micros taxCents(Micros amount, double rate) {
    return toMicros(roundDown(static_cast<Big>(amount) * rateUnits(rate), 12, 2), 2);
}
Micros taxMicros(Micros amount, double rate) {
    return toMicros(roundDown(static_cast<Big>(amount) * rateUnits(rate), 12, 6), 6);
}

// a / b to `decimals` places, half away from zero, both positive.
Big quotient(Big a, Big b, int decimals) { return (2 * a * power10(decimals) + b) / (2 * b); }

// One tax of one line: where the CFDI puts it, the host's tax it adds to (of a kind and rate),
// the line's tax exactly (in 10^-12 units) and to the millionth.
struct LineTax {
    std::string cfdi, host;
    bool withheld = false;
    Big product = 0;
    Micros exact = 0;
};

// Whether a figure of the CFDI names a tax ("Traslado IVA 16", "Retencion ISR", "Local ...").
bool isTax(const std::string& name) {
    return name.find("Traslado") != std::string::npos || name.find("Retencion") != std::string::npos;
}

// How a host rounds: to `decimals` places, a half away from zero or to the even unit.
struct Rounding {
    int decimals;
    bool halfToEven;
    Micros operator()(Big value, int from) const {
        return toMicros(halfToEven ? roundEven(value, from, decimals) : roundDown(value, from, decimals), decimals);
    }
};

struct Generator {
    std::mt19937 rng;
    explicit Generator(std::uint32_t seed) : rng(seed) {}

    int upTo(int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); }  // 0..n-1
    bool chance(int percent) { return upTo(100) < percent; }
    template <class T>
    T pick(std::initializer_list<T> values) {
        return *(values.begin() + upTo(static_cast<int>(values.size())));
    }
};

}  // namespace

std::string text(long long micros) {
    std::string t = decimal(micros, 6);
    while (t.back() == '0') t.pop_back();
    if (t.back() == '.') t.pop_back();
    return t;
}

std::string Sale::describe() const {
    static const char* ways[] = {"line by line",
                                 "each tax on its sum",
                                 "discounted unit price",
                                 "four-decimal lines under a header to the cent",
                                 "a header kept to four decimals",
                                 "taxes kept to four decimals under lines to the cent"};
    std::ostringstream out;
    out << (layout == Layout::Older ? "older" : "newer") << " sale " << id << " in " << currency << ", booked "
        << ways[static_cast<int>(way)] << (taxesOnTheirSums ? ", taxes on their sums" : "") << ", subtotal "
        << subTotal << ", total " << total << (totalToTheCent ? " (to the cent)" : "")
        << (halfToEven ? ", a half cent to the even one" : "") << (localsKeptFine ? ", local taxes kept finer" : "")
        << (cascading ? ", document discounts" : "")
        << (compounded ? " each on what the one before left" : "") << "\n";
    for (const DocumentDiscount& discount : documentDiscounts)
        out << "  document discount " << discount.rate << " % of " << text(discount.base) << " = "
            << text(discount.amount) << "\n";
    for (const Line& l : lines)
        out << "  " << l.quantity << " x " << l.price << " = " << l.amount << " off " << l.discount << " %"
            << (l.pesosOff.empty() ? "" : " (" + l.pesosOff + " pesos)") << ", VAT "
            << (l.vat ? rateKey(*l.vat) : "exempt") << ", withheld " << l.withheldVat << "/" << l.withheldIsr
            << ", IEPS " << l.ieps << ", local " << l.localWithheld << "/" << l.localTransferred << "\n";
    return out.str();
}

namespace {

// A decimal text as a whole number of 10^-decimals units.
std::pair<Big, int> parse(const std::string& t) {
    Big units = 0;
    int decimals = -1;
    for (char c : t) {
        if (c == '.') decimals = 0;
        else if (c >= '0' && c <= '9') {
            units = units * 10 + (c - '0');
            if (decimals >= 0) ++decimals;
        }
    }
    return {t.rfind('-', 0) == 0 ? -units : units, std::max(decimals, 0)};
}

// What the host books of one line: its amount, in millionths, to `decimals` places.
Micros bookedAmount(Line& l, Way way, int decimals) {
    const auto [quantity, dq] = parse(l.quantity);
    const auto [price, dp] = parse(l.price);
    const int listDecimals = dq + dp;
    const Big list = quantity * price;
    if (!l.pesosOff.empty()) {
        // Pesos off the list amount, the rate kept rounded to two decimals.
        const auto [off, doff] = parse(l.pesosOff);
        l.discount = static_cast<double>(quotient(off * power10(listDecimals) * 100, list * power10(doff), 2)) / 100;
        return toMicros(roundDown(list * power10(doff) - off * power10(listDecimals), listDecimals + doff, decimals),
                        decimals);
    }
    if (way == Way::DiscountedUnitPrice) {
        const Big unit = roundDown(price * (1000000 - rateUnits(l.discount)), dp + 6, 2);
        return toMicros(roundDown(quantity * unit, dq + 2, decimals), decimals);
    }
    return toMicros(roundDown(list * (1000000 - rateUnits(l.discount)), listDecimals + 6, decimals), decimals);
}

// The lines as the CFDI shows them, when they come to less than the subtotal (lines of four
// decimals under a subtotal rounded up to the cent): each to the cent, rounded as usual, and
// those nearest the other cent moved to it until they make the subtotal.
void toTheCent(std::vector<Micros>& shown, Micros subTotal) {
    Micros left = subTotal;
    std::vector<std::pair<Micros, std::size_t>> nearness;
    for (std::size_t n = 0; n < shown.size(); ++n) {
        const Micros cents = toMicros(roundDown(shown[n], 6, 2), 2);
        nearness.emplace_back(shown[n] - cents, n);
        shown[n] = cents;
        left -= cents;
    }
    const Micros step = left > 0 ? 10000 : -10000;
    std::stable_sort(nearness.begin(), nearness.end(),
                     [&](const auto& a, const auto& b) { return a.first * step > b.first * step; });
    for (const auto& [near, n] : nearness) {
        if (left == 0 || near * step <= 0) break;
        shown[n] += step;
        left -= step;
    }
}

}  // namespace

Sale book(Sale sale, int amountDecimals) {
    const bool fourDecimalLines = sale.way == Way::FourDecimalLines;
    const bool fourDecimalHeader = sale.way == Way::FourDecimalHeader;
    const bool fourDecimalTaxes = fourDecimalHeader || sale.way == Way::FourDecimalTaxes;
    const int lineDecimals = fourDecimalLines || fourDecimalHeader ? 4 : amountDecimals;
    const int headerDecimals = fourDecimalLines ? 2 : lineDecimals;
    const int taxDecimals = fourDecimalTaxes ? 4 : 2;
    if (sale.way == Way::TaxesOnTheirSums) sale.taxesOnTheirSums = true;
    if (sale.way == Way::FourDecimalTaxes) sale.totalToTheCent = true;

    // Each line: its amount, how the CFDI shows it, its taxes.
    Micros lines = 0;
    std::vector<Micros> shown;
    std::vector<LineTax> taxes;
    bool zeroVat = false;
    for (Line& l : sale.lines) {
        const Micros amount = bookedAmount(l, sale.way, lineDecimals);
        l.amount = text(amount);
        lines += amount;
        if (amount > 0) {
            // Shown before its discounts: a line the sale discounts at its list amount, to the
            // decimals the host books (at least cents), any other at its booked amount.
            const auto [quantity, dq] = parse(l.quantity);
            const auto [price, dp] = parse(l.price);
            const int shownDecimals = std::max(2, decimalsOf(amount));
            shown.push_back(l.discount != 0 || sale.cascading
                                ? toMicros(roundDown(quantity * price, dq + dp, shownDecimals), shownDecimals)
                                : amount);
            if (l.vat && *l.vat == 0) zeroVat = true;
        }
        auto tax = [&](const std::string& cfdi, double rate, bool withheld, bool byRate = true) {
            if (rate == 0) return;
            const std::string key = cfdi + " " + rateKey(rate);
            taxes.push_back({byRate ? key : cfdi, key, withheld, static_cast<Big>(amount) * rateUnits(rate),
                             taxMicros(amount, rate)});
        };
        if (l.vat) tax("Traslado IVA", *l.vat, false);
        tax("Traslado IEPS", l.ieps, false);
        tax("Retencion IVA", l.withheldVat, true, false);
        tax("Retencion ISR", l.withheldIsr, true, false);
        tax("Local Traslado", l.localTransferred, false);
        tax("Local Retencion", l.localWithheld, true);
    }

    // The document's own discounts, on what the lines come to (rebates less).
    sale.documentDiscounts.clear();
    Micros base = lines, discounts = 0;
    for (double rate : sale.documentDiscountRates) {
        const Micros amount = taxCents(base, rate);
        sale.documentDiscounts.push_back({rate, base, amount});
        discounts += amount;
        if (sale.compounded) base -= amount;
    }
    const Micros subTotal = toMicros(roundDown(lines - discounts, 6, headerDecimals), headerDecimals);

    // The figures with the taxes of each way of rounding them; the host's are those of its way.
    Micros shownTotal = 0;
    for (Micros s : shown) shownTotal += s;
    if (shownTotal < subTotal) {
        toTheCent(shown, subTotal);
        shownTotal = subTotal;
    }
    // Local taxes are kept to the cent (as their complement carries them) unless the host keeps
    // them in its finer decimals too.
    auto local = [](const std::string& cfdi) { return cfdi.rfind("Local", 0) == 0; };
    auto figuresOf = [&](bool onSums, int decimals, bool halfToEven, bool localsFine, bool totalToTheCent) {
        auto rounding = [&](const std::string& cfdi) {
            return Rounding{local(cfdi) && !localsFine ? 2 : decimals, halfToEven};
        };
        Figures f;
        for (std::size_t n = 0; n < shown.size(); ++n) f["importe " + std::to_string(n + 1)] = shown[n];
        std::map<std::string, std::pair<std::string, Micros>> sums;  // host tax: where, exact sum
        for (const LineTax& t : taxes) {
            if (onSums) {
                sums[t.host].first = t.cfdi;
                sums[t.host].second += t.exact;
            } else {
                f[t.cfdi] += rounding(t.cfdi)(t.product, 12);
            }
        }
        for (const auto& [host, sum] : sums) f[sum.first] += rounding(sum.first)(sum.second, 6);
        Micros total = subTotal;
        for (auto at = f.begin(); at != f.end();) {
            const std::string& name = at->first;
            if (name.find("Traslado") != std::string::npos) total += at->second;
            if (name.find("Retencion") != std::string::npos) total -= at->second;
            at = at->second == 0 && name.rfind("importe", 0) != 0 ? f.erase(at) : std::next(at);
        }
        if (zeroVat) f["Traslado IVA 0"] += 0;
        f["subTotal"] = shownTotal;
        f["descuento"] = shownTotal - subTotal;
        f["total"] = totalToTheCent ? toMicros(roundDown(total, 6, 2), 2) : total;
        return f;
    };
    // Whether each tax of one set of figures lies within half a cent of the other's.
    auto agree = [&](const Figures& a, const Figures& b) {
        for (const auto& [name, amount] : a) {
            const auto other = b.find(name);
            if (isTax(name) && std::llabs(amount - (other == b.end() ? 0 : other->second)) > 5000) return false;
        }
        return true;
    };
    const bool anyLocal = std::any_of(taxes.begin(), taxes.end(), [&](const LineTax& t) { return local(t.cfdi); });
    sale.figures = figuresOf(sale.taxesOnTheirSums, taxDecimals, sale.halfToEven, sale.localsKeptFine,
                             sale.totalToTheCent);
    const Micros total = sale.figures["total"];
    // The other ways of the host's decimals whose total is the same (a host of four decimals
    // keeping its local taxes to the cent or finer).
    sale.alike.clear();
    auto addAlike = [&](const Figures& other) {
        if (other.at("total") == total && other != sale.figures &&
            std::find(sale.alike.begin(), sale.alike.end(), other) == sale.alike.end())
            sale.alike.push_back(other);
    };
    for (bool onSums : {false, true})
        for (bool halfToEven : {false, true})
            for (bool localsFine : {false, true})
                if (localsFine == sale.localsKeptFine || fourDecimalTaxes)
                    addAlike(figuresOf(onSums, taxDecimals, halfToEven, localsFine, sale.totalToTheCent));
    // Whether figures within half a cent of both `a` and `b` (a local tax in cents) can make the
    // total: the ends of what each tax may be, summed with its sign, must reach what the taxes make.
    auto nearBoth = [&](const Figures& a, const Figures& b) {
        Micros low = 0, high = 0;
        for (const auto& [name, amount] : a) {
            if (!isTax(name)) continue;
            const auto found = b.find(name);
            const Micros other = found == b.end() ? 0 : found->second;
            if (amount == 0 && other == 0) continue;  // a rate of 0: nothing to move
            Micros from = std::max(amount, other) - 5000, to = std::min(amount, other) + 5000;
            if (local(name)) {
                from = toMicros(roundUpToCent(from), 2);
                to = toMicros(roundDownToCent(to), 2);
            }
            if (from > to) return false;
            const bool transferred = name.find("Traslado") != std::string::npos;
            low += transferred ? from : -to;
            high += transferred ? to : -from;
        }
        return total - subTotal >= low && total - subTotal <= high;
    };
    // Each tax within half a cent of the host's where the CFDI cannot carry the host's figures (a
    // total rounded to the cent, local taxes kept finer), and where a host that keeps its taxes to
    // four decimals books the same total with a tax more than half a cent from this host's: its
    // CFDI then carries figures within half a cent of both, or, where none make the total, within
    // half a cent of that host's.
    sale.taxesWithinHalfACent = sale.totalToTheCent || (sale.localsKeptFine && anyLocal);
    if (taxDecimals == 2) {
        std::vector<Figures> toFourDecimals;
        for (bool onSums : {false, true})
            for (bool halfToEven : {false, true})
                for (bool localsFine : {false, true}) {
                    const Figures other = figuresOf(onSums, 4, halfToEven, localsFine, headerDecimals == 2);
                    if (other.at("total") == total) toFourDecimals.push_back(other);
                }
        for (const Figures& other : toFourDecimals) {
            if (!agree(other, sale.figures) ||
                std::any_of(sale.alike.begin(), sale.alike.end(), [&](const Figures& a) { return !agree(other, a); }))
                sale.taxesWithinHalfACent = true;
        }
        // Under a header of four decimals, those whose total is this host's exactly; under a
        // total to the cent, those no figures within half a cent of this host's can also be.
        for (const Figures& other : toFourDecimals)
            if (headerDecimals != 2 || !nearBoth(sale.figures, other)) addAlike(other);
    }
    sale.carried = nearBoth(sale.figures, sale.figures);
    if (sale.totalToTheCent || sale.localsKeptFine) {
        for (bool onSums : {false, true})
            for (bool halfToEven : {false, true}) {
                const Figures cents = figuresOf(onSums, 2, halfToEven, false, true);
                // A host of taxes to the cent that books the same total, where no figures lie
                // within half a cent of both: the CFDI carries its figures.
                if (cents.at("total") == total && !nearBoth(sale.figures, cents)) addAlike(cents);
            }
    }
    sale.subTotal = text(subTotal);
    sale.total = text(sale.figures["total"]);
    return sale;
}

Sale generate(std::uint32_t seed, Layout layout, int id, int maxLines, std::optional<Way> way) {
    Generator g(seed);
    Sale sale;
    sale.id = id;
    sale.layout = layout;
    const bool dollars = g.chance(25);
    sale.currency = dollars ? "USD" : "MXN";
    sale.exchangeRate = dollars ? g.pick<const char*>({"17.25", "18.0521", "16.9"}) : "1";
    sale.way = way ? *way : g.pick({Way::LineByLine, Way::TaxesOnTheirSums, Way::DiscountedUnitPrice, Way::FourDecimalLines});
    sale.taxesOnTheirSums = sale.way == Way::TaxesOnTheirSums || (sale.way != Way::LineByLine && g.chance(50));
    if (sale.way == Way::FourDecimalHeader) sale.totalToTheCent = g.chance(50);
    // How the host rounds a half and keeps its local taxes, drawn apart so that the lines of a seed
    // stay those they were.
    Generator rounding(seed ^ 0x9e3779b9u);
    sale.halfToEven = rounding.chance(20);
    sale.localsKeptFine = (sale.way == Way::FourDecimalHeader || sale.way == Way::FourDecimalTaxes) && rounding.chance(50);
    const int amountDecimals = sale.way == Way::LineByLine && g.chance(20) ? 4 : 2;  // four decimals throughout
    const int count = std::min(maxLines, g.chance(15) ? 1 + g.upTo(200) : 1 + g.upTo(12));
    const bool newer = layout == Layout::Newer;

    // The sale's tax profiles: each line takes one, so that taxes recur at their rates.
    std::vector<Line> profiles;
    const int kinds = 1 + g.upTo(4);
    for (int k = 0; k < kinds; ++k) {
        Line p;
        const int vat = g.upTo(10);
        if (vat < 5) p.vat = 16;
        else if (vat < 7) p.vat = 0;
        else if (vat < 8) p.vat = 11;  // else exempt
        if (g.chance(20)) p.withheldVat = g.pick({4.0, 10.6667});
        if (newer && g.chance(15)) p.withheldIsr = 10;
        if (g.chance(25)) p.ieps = g.pick({8.0, 26.5, 53.0, 30.0});
        if (newer && g.chance(15)) p.localWithheld = g.pick({2.0, 3.0});
        if (newer && g.chance(15)) p.localTransferred = g.pick({2.0, 3.0});
        profiles.push_back(p);
    }

    const bool rebates = g.chance(30);
    sale.cascading = g.chance(30);
    if (sale.cascading) {
        const int many = 1 + g.upTo(3);
        for (int k = 0; k < many; ++k) sale.documentDiscountRates.push_back(g.pick({2.0, 5.0, 1.5, 3.3333}));
        sale.compounded = g.chance(50);
    }

    const bool lineDiscounts = g.chance(sale.way == Way::DiscountedUnitPrice ? 90 : 40);
    for (int n = 0; n < count; ++n) {
        Line l = profiles[g.upTo(kinds)];
        const int dq = g.upTo(4), dp = 2 + g.upTo(5);
        const Big quantity = 1 + g.upTo(dq == 0 ? 12 : static_cast<int>(5 * power10(dq)));
        const Big price = power10(dp) / 2 + g.upTo(static_cast<int>(2000 * power10(dp)));
        l.quantity = decimal(quantity, dq);
        l.price = decimal(price, dp);
        if (lineDiscounts && g.chance(60)) {
            // Whole pesos off, a twentieth to a fifth of the line, or a rate.
            const Big off = quantity * price * (5 + g.upTo(16)) / 100 / power10(dq + dp);
            if (g.chance(25) && off > 0) l.pesosOff = decimal(off * 100, 2);
            else l.discount = g.pick({5.0, 7.5, 12.5, 3.0, 33.3333, 10.0});
        }
        sale.lines.push_back(l);
    }
    sale = book(sale, amountDecimals);

    // Each rebate at the taxes of a line of the sale, worth a part of what that line is booked.
    if (rebates) {
        const int many = 1 + g.upTo(3);
        for (int r = 0; r < many; ++r) {
            Line l = sale.lines[g.upTo(count)];
            const Micros worth = std::llround(std::stod(l.amount) * 1e6);
            l.discount = 0;
            l.pesosOff.clear();
            const Micros off = std::max<Micros>(10000, (worth * (5 + g.upTo(20)) / 100) / 10000 * 10000);
            l.quantity = "1";
            l.price = text(-off);
            sale.lines.push_back(l);
        }
        sale = book(sale, amountDecimals);
    }
    // A host whose local taxes, kept finer than their complement carries, no figures within half
    // a cent of its own can carry to the cent (no federal tax beside them to take up their
    // rounding, or too little room) is refused; the probes hold one.
    if (sale.localsKeptFine && !sale.carried) {
        sale.localsKeptFine = false;
        sale = book(sale, amountDecimals);
    }
    return sale;
}

std::string differences(const Sale& sale, const Figures& cfdi) {
    if (cfdi == sale.figures || std::find(sale.alike.begin(), sale.alike.end(), cfdi) != sale.alike.end()) return "";
    std::ostringstream out;
    std::map<std::string, std::pair<std::optional<long long>, std::optional<long long>>> both;
    for (const auto& [name, amount] : sale.figures) both[name].first = amount;
    for (const auto& [name, amount] : cfdi) both[name].second = amount;
    // Carried to the cent: each tax within half a cent of the host's (or another rounding's),
    // the subtotal and the lines a cent beside them at most, the total exactly.
    auto beside = [&](const std::string& name, const auto& amounts) {
        const bool tax = isTax(name);
        if (tax ? !sale.taxesWithinHalfACent : !sale.totalToTheCent || name == "total") return false;
        const long long room = tax ? 5000 : 10000;
        const long long carried = amounts.second.value_or(0);
        if (std::llabs(amounts.first.value_or(0) - carried) <= room) return true;
        return std::any_of(sale.alike.begin(), sale.alike.end(), [&](const Figures& other) {
            const auto found = other.find(name);
            return std::llabs((found == other.end() ? 0 : found->second) - carried) <= room;
        });
    };
    for (const auto& [name, amounts] : both) {
        if (amounts.first == amounts.second || beside(name, amounts)) continue;
        out << name << ": the host's " << (amounts.first ? text(*amounts.first) : "none") << ", the CFDI's "
            << (amounts.second ? text(*amounts.second) : "none");
        for (const Figures& other : sale.alike) {
            const auto alike = other.find(name);
            if (alike != other.end()) out << " (another rounding's " << text(alike->second) << ")";
        }
        out << "\n";
    }
    return out.str();
}

namespace {

std::string quoted(const std::string& t) { return "'" + t + "'"; }

std::string number(double v) { return rateKey(v); }

}  // namespace

std::string sql(const Sale& sale, long issuerEntity) {
    const std::string n = std::to_string(sale.id);
    const std::string receiver =
        "'Guadalajara, Jalisco', 'ingreso', 'BBB020202BB2', 'Cliente Uno', 'Calle 1', '7', 'Americana', 'Zapopan', "
        "'Jalisco', 'Mexico', '45000', 'Transferencia'";
    const std::string receiverColumns =
        "LugarExpedicion, TipoDeComprobanteSAT, RFCReceptor, NombreReceptor, ReceptorDomicilioFiscalCalle, "
        "ReceptorDomicilioFiscalNumeroExterior, ReceptorDomicilioFiscalColonia, ReceptorDomicilioFiscalMunicipio, "
        "ReceptorDomicilioFiscalEstado, ReceptorDomicilioFiscalPais, ReceptorDomicilioFiscalCodigoPostal, MetodoDePago";
    const std::string inWords = "'(IMPORTE CON LETRA)'";
    std::string out;
    if (sale.layout == Layout::Older) {
        out += "INSERT INTO tvInvoices (InvoiceID, InvoiceNumber, SeriesInvoiceNumber, ClientID, \"Date Invoice\", "
               "Currency, Rate, \"Sub Total\", Total, \"Total letter\") VALUES (" + n + ", NULL, 'A', 3, "
               "'2026-12-14 10:00:00', " + quoted(sale.currency) + ", " + sale.exchangeRate + ", " + sale.subTotal +
               ", " + sale.total + ", " + inWords + ");"
               "INSERT INTO tvCFDDocumentData (DocumentTable, DocumentID, " + receiverColumns +
               ", FormOfPaymentPartialities) VALUES ('tvInvoices', " + n + ", " + receiver + ", 0);";
        int number_ = 0;
        for (const Line& l : sale.lines) {
            ++number_;
            out += "INSERT INTO tvInvoicesItems (InvoiceID, LineNbr, Quantity, Unit, \"Price Unit\", Total, VATPerc, "
                   "DiscountPerc, VATRetentionPerc, IEPSPerc, Description) VALUES (" + n + ", " +
                   std::to_string(number_) + ", " + l.quantity + ", 'PIEZA', " + l.price + ", " + l.amount + ", " +
                   (l.vat ? number(*l.vat) : "NULL") + ", " + number(l.discount) + ", " + number(l.withheldVat) +
                   ", " + number(l.ieps) + ", 'Artículo " + std::to_string(number_) + "');";
        }
        for (const DocumentDiscount& discount : sale.documentDiscounts)
            out += "INSERT INTO tvCFDDocumentDiscounts (DocumentTable, DocumentID, Service, Base, Rate, Amount) "
                   "VALUES ('tvInvoices', " + n + ", 'Descuento', " + text(discount.base) + ", " +
                   number(discount.rate) + ", " + text(discount.amount) + ");";
    } else {
        out += "INSERT INTO docDocument (DocumentID, ModuleID, BusinessEntityID, FolioPrefix, DateDocument) VALUES (" +
               n + ", 21, " + std::to_string(issuerEntity) + ", 'A', '2026-12-14 10:00:00');"
               "INSERT INTO docDocumentCFDData (DocumentID, TotalesMoneda, TotalesTipoDeCambioVenta, TotalesSubTotal, "
               "TotalesTotal, TotalesTotalEnLetra, " + receiverColumns + ") VALUES (" + n + ", " +
               quoted(sale.currency) + ", " + sale.exchangeRate + ", " + sale.subTotal + ", " + sale.total + ", " +
               inWords + ", " + receiver + ");";
        int number_ = 0;
        for (const Line& l : sale.lines) {
            ++number_;
            out += "INSERT INTO docDocumentItem (DocumentID, LineNumber, Quantity, Unit, Description, UnitPrice, "
                   "Amount, DiscountPerc, VATPerc, VATRetentionPerc, ISRRetentionPerc, IEPSPerc, LocalRetainedPerc, "
                   "LocalTransferredPerc) VALUES (" + n + ", " + std::to_string(number_) + ", " + l.quantity +
                   ", 'PIEZA', 'Artículo " + std::to_string(number_) + "', " + l.price + ", " + l.amount + ", " +
                   number(l.discount) + ", " + (l.vat ? number(*l.vat) : "NULL") + ", " + number(l.withheldVat) +
                   ", " + number(l.withheldIsr) + ", " + number(l.ieps) + ", " + number(l.localWithheld) + ", " +
                   number(l.localTransferred) + ");";
        }
        for (const DocumentDiscount& discount : sale.documentDiscounts)
            out += "INSERT INTO docDocumentDiscount (DocumentID, Service, Base, Rate, Amount) VALUES (" + n +
                   ", 'Descuento', " + text(discount.base) + ", " + number(discount.rate) + ", " +
                   text(discount.amount) + ");";
    }
    return out;
}

std::string nativeArithmetic(const std::string& native) {
    xml::Document document = xml::Document::parse(native);
    const xml::Node totals = document.documentElement().selectSingleNode("Totales");
    auto micros = [](const xml::Node& node) { return node.isNull() ? 0 : std::llround(std::stod(node.text()) * 1e6); };
    auto child = [&](const char* name) { return micros(totals.selectSingleNode(name)); };
    long long taxes = 0;
    for (const xml::Node& tax : totals.selectNodes("Traslado")) taxes += micros(tax);
    for (const xml::Node& tax : totals.selectNodes("Retencion")) taxes -= micros(tax);
    std::ostringstream out;
    if (child("SubTotalBruto") - child("Descuento") != child("SubTotal"))
        out << "SubTotalBruto " << text(child("SubTotalBruto")) << " - Descuento " << text(child("Descuento"))
            << " is not SubTotal " << text(child("SubTotal")) << "\n";
    if (child("SubTotal") + taxes != child("Total"))
        out << "SubTotal " << text(child("SubTotal")) << " + taxes " << text(taxes) << " is not Total "
            << text(child("Total")) << "\n";
    return out.str();
}

Figures cfdiFigures(const std::string& cfdi) {
    Figures figures;
    xml::Document document = xml::Document::parse(cfdi);
    document.setSelectionNamespaces(
        "xmlns:cfdi='http://www.sat.gob.mx/cfd/3' xmlns:implocal='http://www.sat.gob.mx/implocal'");
    const xml::Node root = document.documentElement();
    auto micros = [](const xml::Node& node, const char* attribute) {
        return std::llround(std::stod(node.getAttribute(attribute).value_or("0")) * 1e6);
    };
    auto rate = [](const xml::Node& node, const char* attribute) {
        return rateKey(std::stod(node.getAttribute(attribute).value_or("0")));
    };
    figures["subTotal"] = micros(root, "subTotal");
    figures["descuento"] = micros(root, "descuento");
    figures["total"] = micros(root, "total");
    int line = 0;
    for (const xml::Node& item : root.selectNodes("cfdi:Conceptos/cfdi:Concepto"))
        figures["importe " + std::to_string(++line)] = micros(item, "importe");
    for (const xml::Node& tax : root.selectNodes("cfdi:Impuestos/cfdi:Retenciones/cfdi:Retencion"))
        figures["Retencion " + tax.getAttribute("impuesto").value_or("")] += micros(tax, "importe");
    for (const xml::Node& tax : root.selectNodes("cfdi:Impuestos/cfdi:Traslados/cfdi:Traslado"))
        figures["Traslado " + tax.getAttribute("impuesto").value_or("") + " " + rate(tax, "tasa")] +=
            micros(tax, "importe");
    for (const xml::Node& tax : root.selectNodes("cfdi:Complemento/implocal:ImpuestosLocales/implocal:TrasladosLocales"))
        figures["Local Traslado " + rate(tax, "TasadeTraslado")] += micros(tax, "Importe");
    for (const xml::Node& tax :
         root.selectNodes("cfdi:Complemento/implocal:ImpuestosLocales/implocal:RetencionesLocales"))
        figures["Local Retencion " + rate(tax, "TasadeRetencion")] += micros(tax, "Importe");
    return figures;
}

}  // namespace booked_sales
