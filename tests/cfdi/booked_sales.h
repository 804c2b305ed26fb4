#pragma once
// Sales as hosts book them, made from a seed: prices of 2 to 6 decimals, quantities of 0 to 3,
// line discounts, the document's own discounts, rebates (lines of a negative amount) at each
// VAT rate, VAT at 16, 11 and 0 % and exempt lines (their rate left empty), IEPS at several
// rates (on rebates too), withheld VAT and ISR, local taxes, in pesos or dollars, of 1 to 200
// lines. Each line's amount and taxes are booked to the cent (or, for a host that keeps them,
// to four decimals), and the sale's subtotal and total are the sums of what it booked. A sale
// comes as the SQL that puts it in a host database of either layout, and with the figures its
// CFDI must carry.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace booked_sales {

enum class Layout { Older, Newer };

struct Line {
    std::string quantity, price;  // as the host keeps them
    double discount = 0;          // the line's own, in %
    std::optional<double> vat;    // none: exempt
    double withheldVat = 0, withheldIsr = 0, ieps = 0, localWithheld = 0, localTransferred = 0;
    std::string amount;           // booked, after the line's own discount
};

struct Sale {
    int id = 0;
    Layout layout = Layout::Older;
    std::string currency, exchangeRate;
    std::vector<Line> lines;
    std::vector<double> documentDiscounts;  // rates of the document's own discounts
    bool cascading = false;                 // the document's own discounts are taken apart
    std::string subTotal, total;            // booked
    // What its CFDI carries, in millionths: "subTotal", "descuento", "total", each line's
    // "importe 1".. (the kept lines in order), and each tax as the CFDI groups them
    // ("Traslado IVA 16", "Traslado IEPS 26.5", "Retencion IVA", "Retencion ISR",
    // "Local Traslado 2", "Local Retencion 3").
    std::map<std::string, long long> figures;
    std::string describe() const;  // a line per sale line, for failure messages
};

// The sale of `seed`; `maxLines` bounds its lines (1 to 200).
Sale generate(std::uint32_t seed, Layout layout, int id, int maxLines = 200);

// The sale of those lines (quantity, price, discount and taxes given; a rebate a line of
// quantity 1 at a negative price) as a host books it: each line's amount to `amountDecimals`,
// each tax of each line to the cent, the subtotal and total their sums; and the figures.
Sale book(Sale sale, int amountDecimals = 2);

// The SQL that adds the sale (header, receiver, lines, discounts) to a database of its layout.
// `issuerEntity` is the business entity the newer layout's document belongs to. The setting of
// the cascading discounts is the test's.
std::string sql(const Sale& sale, long issuerEntity = 70);

// What a CFDI says of the figures above, in millionths, read from its XML.
std::map<std::string, long long> cfdiFigures(const std::string& cfdi);

// A sum of millionths as money text with its decimals ("1925.6", "-0.01").
std::string text(long long micros);

}  // namespace booked_sales
