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

// amount (10^-6 units) × rate % to the cent, half away from zero, in millionths.
Micros taxCents(Micros amount, double rate) {
    return toMicros(roundDown(static_cast<Big>(amount) * rateUnits(rate), 12, 2), 2);
}

// What a host books of one line, and how it reached it.
struct Booked {
    Micros amount = 0;  // after the line's own discount
    Micros shown = 0;   // as the CFDI shows it
    Micros vat = 0, withheldVat = 0, withheldIsr = 0, ieps = 0, localWithheld = 0, localTransferred = 0;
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
    std::ostringstream out;
    out << (layout == Layout::Older ? "older" : "newer") << " sale " << id << " in " << currency << ", subtotal "
        << subTotal << ", total " << total << (cascading ? ", document discounts" : "") << "\n";
    for (double rate : documentDiscounts) out << "  document discount " << rate << " %\n";
    for (const Line& l : lines)
        out << "  " << l.quantity << " x " << l.price << " = " << l.amount << " off " << l.discount << " %, VAT "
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

}  // namespace

Sale book(Sale sale, int amountDecimals) {
    std::vector<Booked> booked;
    for (Line& l : sale.lines) {
        const auto [quantity, dq] = parse(l.quantity);
        const auto [price, dp] = parse(l.price);
        // The list amount, then what the line's own discount leaves, to the host's decimals.
        const int listDecimals = dq + dp;
        const Big list = quantity * price;
        const Big net = list * (1000000 - rateUnits(l.discount));  // 10^-(listDecimals + 6)
        const Micros amount = toMicros(roundDown(net, listDecimals + 6, amountDecimals), amountDecimals);
        l.amount = text(amount);
        // Shown before its discounts: a line the sale discounts at its list amount, to the
        // decimals the host books (at least cents), any other at its booked amount.
        const int shownDecimals = std::max(2, decimalsOf(amount));
        Booked b;
        b.amount = amount;
        b.shown = l.discount != 0 || sale.cascading
                      ? toMicros(roundDown(list, listDecimals, shownDecimals), shownDecimals)
                      : amount;
        if (l.vat) b.vat = taxCents(amount, *l.vat);
        b.withheldVat = taxCents(amount, l.withheldVat);
        b.withheldIsr = taxCents(amount, l.withheldIsr);
        b.ieps = taxCents(amount, l.ieps);
        b.localWithheld = taxCents(amount, l.localWithheld);
        b.localTransferred = taxCents(amount, l.localTransferred);
        booked.push_back(b);
    }

    // The sale's figures: lines, discounts, every tax as the CFDI groups them, and the total.
    Micros lines = 0, shown = 0;
    std::map<std::string, Micros>& f = sale.figures;
    f.clear();
    int kept = 0;
    bool zeroVat = false;
    for (std::size_t n = 0; n < sale.lines.size(); ++n) {
        const Line& l = sale.lines[n];
        const Booked& b = booked[n];
        lines += b.amount;
        if (b.amount > 0) {
            shown += b.shown;
            f["importe " + std::to_string(++kept)] = b.shown;
            if (l.vat && *l.vat == 0) zeroVat = true;
        }
        if (b.vat != 0) f["Traslado IVA " + rateKey(*l.vat)] += b.vat;
        if (b.ieps != 0) f["Traslado IEPS " + rateKey(l.ieps)] += b.ieps;
        if (b.withheldVat != 0) f["Retencion IVA"] += b.withheldVat;
        if (b.withheldIsr != 0) f["Retencion ISR"] += b.withheldIsr;
        if (b.localTransferred != 0) f["Local Traslado " + rateKey(l.localTransferred)] += b.localTransferred;
        if (b.localWithheld != 0) f["Local Retencion " + rateKey(l.localWithheld)] += b.localWithheld;
    }
    if (zeroVat) f["Traslado IVA 0"] += 0;
    Micros documentDiscounts = 0;
    for (double rate : sale.documentDiscounts) documentDiscounts += taxCents(lines, rate);
    const Micros subTotal = lines - documentDiscounts;
    Micros total = subTotal;
    for (const auto& [name, amount] : f) {
        if (name.rfind("Traslado", 0) == 0 || name.rfind("Local Traslado", 0) == 0) total += amount;
        if (name.rfind("Retencion", 0) == 0 || name.rfind("Local Retencion", 0) == 0) total -= amount;
    }
    f["subTotal"] = shown;
    f["descuento"] = shown - subTotal;
    f["total"] = total;
    sale.subTotal = text(subTotal);
    sale.total = text(total);
    return sale;
}

Sale generate(std::uint32_t seed, Layout layout, int id, int maxLines) {
    Generator g(seed);
    Sale sale;
    sale.id = id;
    sale.layout = layout;
    const bool dollars = g.chance(25);
    sale.currency = dollars ? "USD" : "MXN";
    sale.exchangeRate = dollars ? g.pick<const char*>({"17.25", "18.0521", "16.9"}) : "1";
    const int amountDecimals = g.chance(20) ? 4 : 2;  // a host that keeps four decimals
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

    // Rebates only on sales without the document's own discounts.
    const bool rebates = g.chance(30);
    sale.cascading = !rebates && g.chance(25);
    if (sale.cascading) {
        const int many = 1 + g.upTo(3);
        for (int k = 0; k < many; ++k) sale.documentDiscounts.push_back(g.pick({2.0, 5.0, 1.5, 3.3333}));
    }

    const bool lineDiscounts = g.chance(40);
    for (int n = 0; n < count; ++n) {
        Line l = profiles[g.upTo(kinds)];
        const int dq = g.upTo(4), dp = 2 + g.upTo(5);
        const Big quantity = 1 + g.upTo(dq == 0 ? 12 : static_cast<int>(5 * power10(dq)));
        const Big price = power10(dp) / 2 + g.upTo(static_cast<int>(2000 * power10(dp)));
        l.quantity = decimal(quantity, dq);
        l.price = decimal(price, dp);
        if (lineDiscounts && g.chance(60)) l.discount = g.pick({5.0, 7.5, 12.5, 3.0, 33.3333, 10.0});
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
            const Micros off = std::max<Micros>(10000, (worth * (5 + g.upTo(20)) / 100) / 10000 * 10000);
            l.quantity = "1";
            l.price = text(-off);
            sale.lines.push_back(l);
        }
        sale = book(sale, amountDecimals);
    }
    return sale;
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
    Micros base = 0;
    for (const Line& l : sale.lines) {
        const double amount = std::stod(l.amount);
        base += std::llround(amount * 1e6);
    }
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
        for (double rate : sale.documentDiscounts)
            out += "INSERT INTO tvCFDDocumentDiscounts (DocumentTable, DocumentID, Service, Base, Rate, Amount) "
                   "VALUES ('tvInvoices', " + n + ", 'Descuento', " + text(base) + ", " + number(rate) + ", " +
                   text(taxCents(base, rate)) + ");";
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
        for (double rate : sale.documentDiscounts)
            out += "INSERT INTO docDocumentDiscount (DocumentID, Service, Base, Rate, Amount) VALUES (" + n +
                   ", 'Descuento', " + text(base) + ", " + number(rate) + ", " + text(taxCents(base, rate)) + ");";
    }
    return out;
}

std::map<std::string, long long> cfdiFigures(const std::string& cfdi) {
    std::map<std::string, long long> figures;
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
