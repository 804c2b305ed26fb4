#include "tests/cfdi/booked_probes.h"

#include <optional>
#include <utility>

namespace booked_sales {

namespace {

struct Taxes {
    std::optional<double> vat = 16.0;
    double ieps = 0, withheldVat = 0, withheldIsr = 0, localTransferred = 0, localWithheld = 0;
};

Line line(const char* quantity, const char* price, const Taxes& taxes = {}) {
    Line l;
    l.quantity = quantity;
    l.price = price;
    l.vat = taxes.vat;
    l.ieps = taxes.ieps;
    l.withheldVat = taxes.withheldVat;
    l.withheldIsr = taxes.withheldIsr;
    l.localTransferred = taxes.localTransferred;
    l.localWithheld = taxes.localWithheld;
    return l;
}

}  // namespace

std::vector<Probe> probes(Layout layout, int firstId) {
    int id = firstId;
    std::vector<Probe> all;
    // A sale booked in `way` (its lines to `amountDecimals` line by line), its total rounded to
    // the cent when so said, a half to the even unit when so said, its local taxes kept to four
    // decimals by a host of four-decimal taxes when so said.
    auto booked = [&](std::vector<Line> lines, Way way, int amountDecimals = 2, bool totalToTheCent = false,
                      bool halfToEven = false, bool localsKeptFine = false) {
        Sale s;
        s.id = id++;
        s.layout = layout;
        s.way = way;
        s.currency = "MXN";
        s.exchangeRate = "1";
        s.lines = std::move(lines);
        s.taxesOnTheirSums = way != Way::LineByLine;
        s.totalToTheCent = totalToTheCent;
        s.halfToEven = halfToEven;
        s.localsKeptFine = localsKeptFine;
        return book(s, amountDecimals);
    };
    const bool newer = layout == Layout::Newer;
    const Taxes iepsAt9{16.0, 9}, iepsAt26_5{16.0, 26.5}, iepsAt8{16.0, 8}, iepsAt25{16.0, 25};

    all.push_back({"lines to the cent with VAT and IEPS kept to four decimals (16.7760, 9.4365), the total 131.0625 "
                   "rounded to 131.06, which taxes to the cent 0.65 c from the IEPS make too",
                   booked({line("1", "57.47", iepsAt9), line("1", "47.38", iepsAt9)}, Way::FourDecimalTaxes), ""});
    if (newer) {
        const Taxes exempt{0.0, 6, 10.6667, 10}, fee{16.0, 0, 10.6667, 10};
        Taxes lodging = fee, both = exempt;
        lodging.localTransferred = 2;
        both.localTransferred = 2;
        both.localWithheld = 1;
        Taxes withheldLocal = fee;
        withheldLocal.localWithheld = 1;
        all.push_back({"lines to the cent with IEPS, VAT, withheld VAT and ISR and local taxes kept to four decimals, the "
                       "total rounded to the cent, which taxes to the cent 1.30 c from the withheld ISR make too",
                       booked({line("1", "157.77", exempt), line("1", "82.65", exempt), line("1", "322.54", lodging),
                               line("1", "853.66", withheldLocal), line("1", "338.45", both)},
                              Way::FourDecimalTaxes, 2, true, false, true),
                       ""});
        Taxes transferredLocal, withheldLocalOnly;
        transferredLocal.localTransferred = 2;
        withheldLocalOnly.localWithheld = 1;
        all.push_back({"a four-decimal header with a transferred local tax kept to four decimals (2.0025)",
                       booked({line("1", "100.1234", transferredLocal)}, Way::FourDecimalHeader, 2, false, false, true),
                       ""});
        all.push_back({"a four-decimal header with a withheld local tax kept to four decimals (1.0012)",
                       booked({line("1", "100.1234", withheldLocalOnly)}, Way::FourDecimalHeader, 2, false, false, true),
                       ""});
        Taxes localAlone{std::nullopt};
        localAlone.localTransferred = 3;
        all.push_back({"a four-decimal header of a local tax alone kept to four decimals, which the local-taxes "
                       "complement carries to the cent with no other tax to take up its rounding",
                       booked({line("1", "871.3475", localAlone)}, Way::FourDecimalHeader, 2, false, false, true),
                       "Los importes del documento no cuadran: su total es 897.4879, pero su subtotal 871.3475 más "
                       "impuestos trasladados (26.14) menos impuestos retenidos (0.00) da 897.4875. El CFDI no se "
                       "genera con importes distintos de los registrados; corrija el documento"});
    }
    all.push_back({"a four-decimal header whose subtotal and total end in a zero (661.1530, 942.1430), its taxes "
                   "105.7845 and 175.2055 making the same total as taxes to the cent",
                   booked({line("1", "318.7710", iepsAt26_5), line("1", "342.3820", iepsAt26_5)}, Way::FourDecimalHeader),
                   ""});
    all.push_back({"a four-decimal subtotal (2062.4986) whose total 2392.51 is its nearer cent and its lines' VAT to "
                   "the cent (330.01)",
                   booked({line("1", "451.8530"), line("1", "853.4223"), line("1", "8.7938"), line("1", "630.1433"),
                           line("1", "118.2862")},
                          Way::LineByLine, 4, true),
                   ""});
    all.push_back({"a four-decimal subtotal (1213.4055) whose total 1479.56 is its nearer cent and its lines' VAT and "
                   "IEPS to the cent (194.14, 72.01)",
                   booked({line("3", "151.5972", iepsAt8), line("1", "294.2696", iepsAt8), line("1", "151.1525", iepsAt8),
                           line("2", "156.5959")},
                          Way::LineByLine, 4, true),
                   ""});
    all.push_back({"a half cent of IEPS (25.005) rounded to the even cent, the total 141.02",
                   booked({line("1", "100.02", iepsAt25)}, Way::LineByLine, 2, false, true), ""});
    Probe peso{"a four-decimal header a peso off, its subtotal ending in a zero",
               booked({line("1", "1098.751")}, Way::FourDecimalHeader),
               "Los importes del documento no cuadran: su total es 1275.5512, pero su subtotal 1098.7510 más "
               "impuestos trasladados (175.8002) menos impuestos retenidos (0.00) da 1274.5512. El CFDI no se genera "
               "con importes distintos de los registrados; corrija el documento"};
    peso.sale.total = "1275.5512";
    all.push_back(peso);
    return all;
}

}  // namespace booked_sales
