#pragma once
// Sales as hosts book them, made from a seed: prices of 2 to 6 decimals, quantities of 0 to 3,
// line discounts (a rate, or pesos kept as a rate rounded to two decimals), the document's own
// discounts (each on the same base, or each on what the one before left), rebates (lines of a
// negative amount) at each VAT rate, VAT at 16, 11 and 0 % and exempt lines (their rate left
// empty), IEPS at several rates (on rebates too), withheld VAT and ISR, local taxes, in pesos
// or dollars, of 1 to 200 lines. A sale is booked in one of the ways hosts book:
// - line by line: each line's amount and each of its taxes to the cent (or, for a host that
//   keeps them, to four decimals throughout), every total the sum of its lines;
// - each tax on its sum: each line's amount to the cent, each tax of a kind and rate the exact
//   sum of its lines (each to the millionth) rounded to the cent;
// - discounted unit price: the price less the line's discount rounded to the cent, the line its
//   quantity times that;
// - four-decimal lines under a header to the cent: each line to four decimals, the subtotal
//   their sum rounded to the cent;
// - a header kept to four decimals: each line, the subtotal and each federal tax (its lines'
//   taxes each to four decimals, or their exact sum so rounded) to four decimals, local taxes
//   to the cent (their complement carries no more), the total their sum, or that sum rounded to
//   the cent;
// - taxes kept to four decimals under lines to the cent: each line and the subtotal to the
//   cent, each federal tax to four decimals as above, the total their sum rounded to the cent.
// A host rounds a half away from zero or to the even unit (as one that computes in binary
// doubles may), and one that keeps its taxes to four decimals may keep its local taxes so too.
// A sale comes as the SQL that puts it in a host database of either layout, and with the
// figures its CFDI must carry.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace booked_sales {

enum class Layout { Older, Newer };

enum class Way {
    LineByLine,
    TaxesOnTheirSums,
    DiscountedUnitPrice,
    FourDecimalLines,
    FourDecimalHeader,
    FourDecimalTaxes,
};

struct Line {
    std::string quantity, price;  // as the host keeps them
    double discount = 0;          // the line's own, in %
    std::string pesosOff;         // a discount given in pesos ("" none): `discount` is then its rate rounded
    std::optional<double> vat;    // none: exempt
    double withheldVat = 0, withheldIsr = 0, ieps = 0, localWithheld = 0, localTransferred = 0;
    std::string amount;           // booked, after the line's own discount
};

// One of the document's own discounts as the host keeps it.
struct DocumentDiscount {
    double rate = 0;
    long long base = 0, amount = 0;  // in millionths
};

using Figures = std::map<std::string, long long>;

struct Sale {
    int id = 0;
    Layout layout = Layout::Older;
    Way way = Way::LineByLine;
    bool taxesOnTheirSums = false;  // the way of its taxes (always so for Way::TaxesOnTheirSums)
    bool totalToTheCent = false;    // taxes kept to four decimals under a total rounded to the cent
    bool halfToEven = false;        // each tax a half unit to the even one, not away from zero
    bool localsKeptFine = false;    // local taxes kept to four decimals as the others
    // The CFDI may carry each tax within half a cent of the host's instead of as booked: its
    // total rounded to the cent, its local taxes kept finer than their complement carries, or a
    // host that keeps its taxes to four decimals booking the same total with a tax more than half
    // a cent from this host's (each then within half a cent of both).
    bool taxesWithinHalfACent = false;
    std::string currency, exchangeRate;
    std::vector<Line> lines;
    std::vector<double> documentDiscountRates;  // the document's own discounts
    bool compounded = false;                    // each on what the one before it left
    bool cascading = false;                     // the document's own discounts are taken apart
    std::vector<DocumentDiscount> documentDiscounts;  // as booked
    std::string subTotal, total;                // booked
    // What its CFDI carries, in millionths: "subTotal", "descuento", "total", each line's
    // "importe 1".. (the kept lines in order), and each tax as the CFDI groups them
    // ("Traslado IVA 16", "Traslado IEPS 26.5", "Retencion IVA", "Retencion ISR",
    // "Local Traslado 2", "Local Retencion 3").
    // Where taxes kept to four decimals come under a total rounded to the cent, the CFDI may
    // carry the figures carried to the cent instead: each tax within half a cent of the host's,
    // the subtotal and each line a cent beside the host's at most, the total exactly the host's.
    Figures figures;
    // The figures of the other ways of rounding taxes in the host's decimals (on their sums or
    // line by line, a half away from zero or to the even unit) whose total is the same, so that
    // the total cannot tell the host's way; and, for a host of taxes kept to four decimals whose
    // total is rounded to the cent, those of a host of taxes to the cent with that total where no
    // figures lie within half a cent of both: the CFDI may carry these.
    std::vector<Figures> alike;
    // Figures within half a cent of the host's (its local taxes in cents) make its total.
    bool carried = true;
    std::string describe() const;  // a line per sale line, for failure messages
};

// The sale of `seed`; `maxLines` bounds its lines (1 to 200). Booked in one of the first four
// ways, or in `way` when given.
Sale generate(std::uint32_t seed, Layout layout, int id, int maxLines = 200, std::optional<Way> way = {});

// The sale of those lines (quantity, price, discount and taxes given; a rebate a line of
// quantity 1 at a negative price) and the document discounts of its rates, as a host of its way
// books it: each line's amount to `amountDecimals` (line by line; four for Way::FourDecimalLines,
// two otherwise), the subtotal and total from them; and the figures.
Sale book(Sale sale, int amountDecimals = 2);

// The SQL that adds the sale (header, receiver, lines, discounts) to a database of its layout.
// `issuerEntity` is the business entity the newer layout's document belongs to. The setting of
// the cascading discounts is the test's.
std::string sql(const Sale& sale, long issuerEntity = 70);

// What a CFDI says of the figures above, in millionths, read from its XML.
Figures cfdiFigures(const std::string& cfdi);

// Whether the full service's native invoice adds up as the CFDI it makes of it must: its subtotal
// before discounts less its discount is its subtotal, and that plus its transferred taxes less
// its withheld ones (local ones included) is its total, to the millionth. "" when it does, else
// the sums that do not.
std::string nativeArithmetic(const std::string& native);

// The CFDI carries the sale's figures (or, where its total cannot tell the way of its taxes,
// those of the other way); says which differ otherwise.
std::string differences(const Sale& sale, const Figures& cfdi);

// A sum of millionths as money text with its decimals ("1925.6", "-0.01").
std::string text(long long micros);

}  // namespace booked_sales
