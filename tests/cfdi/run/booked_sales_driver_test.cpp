// Sales as hosts book them, through the host driver on databases of both layouts against the PAC
// stand-ins over HTTPS: sold by weight, prices of four to seven decimals, a host that keeps four
// decimals, line discounts over many lines, rebates beside many lines and carrying IEPS, exempt
// lines, hosts that round each tax on its sum, round the discounted price, or keep lines of four
// decimals under a subtotal to the cent, the document's own discounts beside a rebate, hosts
// that keep the header or their taxes to four decimals, and sales made from seeds in every one of
// those ways. Every one is stamped; its CFDI (the one the full service makes too) is valid
// against the authority's schema, adds up, its seal verifies over the authority's original
// string, and it carries every figure the host booked.

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/xml/document.h"
#include "tests/cfdi/booked_probes.h"
#include "tests/cfdi/booked_sales.h"
#include "tests/cfdi/run/stamping_driver_fixture.h"
#include "tests/platform/crypto/test_credentials.h"
#include "tests/support/sat_reference.h"

namespace stampingdriver {
namespace {

using booked_sales::Layout;
using booked_sales::Line;
using booked_sales::Sale;

class BookedSalesDriver : public StampingDriver {
protected:
    std::string stampedCfdi(const Sale& sale) const {
        return sale.layout == Layout::Newer ? newerCfdi(sale.id) : StampingDriver::stampedCfdi(sale.id);
    }

    // The sales in one database of their layout (the document discounts taken apart when
    // `cascading`), stamped in one run through the account's PAC: each CFDI accepted as a PAC
    // checks it, its seal good, and every figure the host's.
    // `refused` are selected with them and refused before any request, each with its text.
    void expectStampedAsBooked(Layout layout, const char* account, const std::vector<Sale>& sales,
                               bool cascading = false,
                               const std::vector<std::pair<Sale, std::string>>& refused = {}) {
        SetUp();
        const bool newer = layout == Layout::Newer;
        std::string seed = newer ? newerLayoutBase(account) : olderLayoutBase(account);
        if (cascading)
            seed += std::string("INSERT INTO ") + (newer ? "engParameter" : "engParameters") +
                    " (\"Key\", \"Value\") VALUES ('CascadingDiscountSumItem', '1');";
        std::string ids;
        std::vector<Sale> selected = sales;
        for (const auto& [sale, refusal] : refused) selected.push_back(sale);
        std::sort(selected.begin(), selected.end(), [](const Sale& a, const Sale& b) { return a.id < b.id; });
        for (const Sale& sale : selected) {
            seed += booked_sales::sql(sale);
            ids += (ids.empty() ? "" : ", ") + std::to_string(sale.id);
        }
        createDatabase(newer ? "QN" : "ZVK9", seed);
        // The full service seals the CFDI it makes with the issuer's certificate it keeps.
        const auto& credentials = crypto_test::credentials();
        mySuite_->setIssuerSeal({credentials.certificateDer.string(), credentials.keyClearDer.string(),
                                 sat_reference::originalStringStylesheet().string()});
        const auto run = newer ? newerLayoutCall(account, ids) : olderLayoutCall(account, ids, {"Timbrar"});
        ASSERT_NE(run.status, driver_support::StoppedAtTheLimit) << "the run did not end:\n" << run.out;
        EXPECT_EQ(run.status, 0) << run.out;
        EXPECT_NE(run.out.find("Documentos timbrados: " + std::to_string(sales.size())), std::string::npos) << run.out;
        if (!refused.empty()) {
            EXPECT_NE(run.out.find("Documentos con Error: " + std::to_string(refused.size())), std::string::npos)
                << run.out;
            EXPECT_EQ(sf_->stampRequests().size() + mySuite_->stampRequests().size(), sales.size()) << run.out;
            for (const auto& [sale, refusal] : refused) EXPECT_NE(run.out.find(refusal), std::string::npos) << run.out;
        }
        for (const Sale& sale : sales) {
            SCOPED_TRACE(sale.describe());
            const std::string cfdi = stampedCfdi(sale);
            if (cfdi.empty()) continue;
            // The full service's own addenda aside, as a PAC's are no part of the CFDI it checks.
            xml::Document stamped = xml::Document::parse(cfdi);
            for (xml::Node addenda : stamped.documentElement().selectNodes("cfdi:Addenda"))
                stamped.documentElement().removeChild(addenda);
            sat_reference::expectAcceptedByPac(stamped.xml(), true);
            EXPECT_EQ(booked_sales::differences(sale, booked_sales::cfdiFigures(cfdi)), "");
        }
    }

    // Sales made from seeds of `way` with every kind of discount, rebate and tax, in both
    // layouts, with and without the document's own discounts taken apart: 20 a run through each
    // PAC that takes a sealed CFDI (each layout and kind of discount to one of them) and 20 a run
    // through the full service.
    void expectEveryPacStampsDrawnSales(booked_sales::Way way, std::uint32_t seedStep) {
        for (Layout layout : {Layout::Older, Layout::Newer}) {
            for (bool cascading : {false, true}) {
                std::vector<Sale> sales;
                for (std::uint32_t seed = 1; sales.size() < 40u && seed < 4000; ++seed) {
                    Sale s = booked_sales::generate(seed * seedStep + (layout == Layout::Newer), layout,
                                                    static_cast<int>(sales.size()) + 1, 40, way);
                    if (s.cascading == cascading) sales.push_back(s);
                }
                ASSERT_EQ(sales.size(), 40u);
                const char* sealed = (layout == Layout::Older) != cascading ? SfAccount : StampOnlyAccount;
                const std::pair<const char*, std::vector<Sale>> runs[] = {
                    {sealed, {sales.begin(), sales.begin() + 20}}, {FullServiceAccount, {sales.begin() + 20, sales.end()}}};
                for (const auto& [account, run] : runs) {
                    SCOPED_TRACE(std::string(layout == Layout::Older ? "older" : "newer") + " layout, account " +
                                 account + (cascading ? ", document discounts" : ""));
                    expectStampedAsBooked(layout, account, run, cascading);
                }
            }
        }
    }

    static Line line(const char* quantity, const char* price, double discount = 0, std::optional<double> vat = 16.0) {
        Line l;
        l.quantity = quantity;
        l.price = price;
        l.discount = discount;
        l.vat = vat;
        return l;
    }
    static Sale sale(int id, Layout layout, const char* currency, std::vector<Line> lines, int amountDecimals = 2,
                     booked_sales::Way way = booked_sales::Way::LineByLine) {
        Sale s;
        s.id = id;
        s.layout = layout;
        s.way = way;
        s.currency = currency;
        s.exchangeRate = std::string(currency) == "USD" ? "17.25" : "1";
        s.lines = std::move(lines);
        return booked_sales::book(s, amountDecimals);
    }
};

// The sales the host books every day that were refused: each line booked to the cent (by weight,
// four to seven decimals of price), a host keeping four decimals, 30 lines in dollars at 7.5,
// 12.5, 3 and 33.3333 % off, a rebate of 137.77 beside 40 lines, a rebate carrying IEPS, lines
// whose VAT rate is empty (exempt).
TEST_F(BookedSalesDriver, TheSalesHostsBookEveryDayAreStampedAsBooked) {
    for (Layout layout : {Layout::Older, Layout::Newer}) {
        std::vector<Line> byWeight = {line("1.275", "89.90"), line("7", "30.5065"), line("6", "8.333333")};
        std::vector<Line> twoHundred(199, line("1", "10.03"));
        twoHundred.push_back(line("0.25", "105.1527"));
        std::vector<Line> discounted;
        const double offs[] = {7.5, 12.5, 3, 33.3333};
        for (int i = 0; i < 30; ++i)
            discounted.push_back(line(i % 2 ? "3" : "1.5", i % 3 ? "123.4567" : "87.99", offs[i % 4]));
        std::vector<Line> rebated;
        for (int i = 0; i < 40; ++i) rebated.push_back(line(i % 2 ? "2" : "1", i % 3 ? "78.33" : "80.47"));
        rebated.push_back(line("1", "-137.77"));
        Line drink = line("2", "546.5");
        drink.ieps = 8;
        Line drinkBack = line("1", "-100.35");
        drinkBack.ieps = 8;
        const std::vector<Sale> sales = {
            sale(1, layout, "MXN", byWeight),
            sale(2, layout, "USD", {line("1", "33.3333333")}),
            sale(3, layout, "MXN", {line("2.345", "12.3456")}, 4),
            sale(4, layout, "MXN", twoHundred),
            sale(5, layout, "USD", discounted),
            sale(6, layout, "MXN", rebated),
            sale(7, layout, "MXN", {drink, line("3", "10.5"), drinkBack}),
            sale(8, layout, "MXN", {line("1", "100"), line("2", "25.25", 0, std::nullopt), line("1", "30", 0, 0.0)}),
            sale(9, layout, "MXN", {line("1", "100", 0, std::nullopt)}),
        };
        SCOPED_TRACE(layout == Layout::Older ? "older layout" : "newer layout");
        expectStampedAsBooked(layout, SfAccount, sales);
    }
}

// The sales of hosts that round otherwise, which were refused or went out with taxes cents away
// from the books: 40 pesos of lines of four decimals under a subtotal rounded up to 40.64; the
// discounted price rounded (24 × 87.49 for 99.99 less 12.5 %) and 50.00 off 685.42 kept as
// 7.29 %; each tax rounded on its sum (75 lines, VAT 9835.22 and IEPS 27464.78, where the lines'
// cents give 9835.24 and 27464.77; 3 lines, VAT 1484.64 both ways and IEPS 742.32); and, with
// the document's own discounts taken apart, 5 % and 2 % off beside a rebate of 25.00.
TEST_F(BookedSalesDriver, SalesOfEveryWayOfRoundingAreStampedAsBooked) {
    using booked_sales::Way;
    const char* const bothTaxes[] = {
        "337.12", "260.95", "280.43", "46.64", "1087.41", "233.88", "447.75", "1247.65", "893.72", "445.03",
        "63.35", "56.4", "862.37", "315.63", "1880.59", "1504.75", "1757.95", "996.75", "1445.51", "587.35",
        "557.71", "514.31", "1138.92", "665.74", "403.15", "2525.47", "379.87", "239.34", "1048.61", "510.93",
        "510.15", "1148.96", "1438.19", "116.66", "56.14", "2205.29", "1267", "631.38", "468.87", "2635.77",
        "279.57", "779.47", "504.26", "2401.38", "1899.15", "1362.6", "113.53", "68.57", "900.93", "1614.9",
        "1091.1", "345.6", "640.55", "968.48", "432.98", "138.74", "202.84", "961.98", "3812.86", "87.16"};
    const char* const vatOnly[] = {
        "99.48", "146.89", "1229.84", "906.48", "243.91", "766.81", "824.65", "65.77", "1764.48", "491.79",
        "855.11", "1412.04", "619.58", "111.43", "111.55"};
    for (Layout layout : {Layout::Older, Layout::Newer}) {
        SCOPED_TRACE(layout == Layout::Older ? "older layout" : "newer layout");
        std::vector<Line> seventyFive;
        for (const char* amount : bothTaxes) {
            seventyFive.push_back(line("1", amount));
            seventyFive.back().ieps = 53;
        }
        for (const char* amount : vatOnly) seventyFive.push_back(line("1", amount));
        std::vector<Line> three = {line("1", "1152.07"), line("1", "2220.60"), line("1", "5906.32")};
        for (Line& l : three) l.ieps = 8;
        Line pesos = line("1", "685.42");
        pesos.pesosOff = "50.00";
        const std::vector<Sale> sales = {
            sale(1, layout, "MXN", {line("2.345", "12.3456"), line("1", "10.6851"), line("1", "0.9999")}, 2,
                 Way::FourDecimalLines),
            sale(2, layout, "MXN", {line("24", "99.99", 12.5), pesos}, 2, Way::DiscountedUnitPrice),
            sale(3, layout, "MXN", seventyFive, 2, Way::TaxesOnTheirSums),
            sale(4, layout, "MXN", three, 2, Way::TaxesOnTheirSums),
        };
        EXPECT_EQ(sales[0].figures.at("subTotal"), 40640000);
        EXPECT_EQ(sales[1].lines[0].amount, "2099.76");
        EXPECT_EQ(sales[1].lines[1].discount, 7.29);
        EXPECT_EQ(sales[2].figures.at("Traslado IVA 16"), 9835220000);
        EXPECT_EQ(sales[2].figures.at("Traslado IEPS 53"), 27464780000);
        EXPECT_EQ(sales[3].figures.at("Traslado IVA 16"), 1484640000);
        EXPECT_EQ(sales[3].figures.at("Traslado IEPS 8"), 742320000);
        expectStampedAsBooked(layout, SfAccount, sales);

        Sale discounted;
        discounted.id = 5;
        discounted.layout = layout;
        discounted.currency = "MXN";
        discounted.exchangeRate = "1";
        discounted.lines = {line("1", "300.00"), line("1", "99.90"), line("1", "61.75"), line("1", "-25.00")};
        discounted.cascading = true;
        discounted.documentDiscountRates = {5, 2};
        discounted = booked_sales::book(discounted);
        EXPECT_EQ(discounted.subTotal, "406.09");
        expectStampedAsBooked(layout, StampOnlyAccount, {discounted}, true);
    }
}

// A host that keeps the header to four decimals, selected with ordinary sales in one run through
// every PAC: lines of 28.9504, 10.6851, 0.9999 and 123.9043 under a subtotal of 164.5397, the
// total 190.86 (VAT to the cent, the total rounded to the cent) or 190.8661 (VAT kept to four
// decimals, 26.3264, which the full service's CFDI carries too); 40.6354 with a total of 47.14
// or 47.1354. Each run ends; every sale whose figures agree is stamped with the host's figures
// (carried to the cent beside them where the host rounded its total so), and so are the
// ordinary ones; one whose subtotal is 0.10 above its lines is refused before any request,
// naming the figures as booked.
TEST_F(BookedSalesDriver, AHeaderKeptToFourDecimalsGoesOutBesideOrdinarySales) {
    using booked_sales::Way;
    callLimitSeconds = 120;
    auto toTheCent = [](Sale s) {
        s.totalToTheCent = true;
        return booked_sales::book(s, 4);
    };
    for (const Pac& pac : everyPac())
    for (Layout layout : {Layout::Older, Layout::Newer}) {
        SCOPED_TRACE(std::string(layout == Layout::Older ? "older layout" : "newer layout") + ", account " + pac.account);
        const std::vector<Line> probe = {line("1", "28.9504"), line("1", "10.6851"), line("1", "0.9999"),
                                         line("1", "123.9043")};
        const std::vector<Sale> sales = {
            toTheCent(sale(1, layout, "MXN", probe, 4)),
            sale(2, layout, "MXN", probe, 2, Way::FourDecimalHeader),
            toTheCent(sale(3, layout, "MXN", {line("1", "40.6354")}, 4)),
            sale(4, layout, "MXN", {line("1", "40.6354")}, 4),
            sale(5, layout, "MXN", {line("2", "10.50"), line("1", "99.99")}),
            sale(7, layout, "MXN", {line("3", "12.25")}),
        };
        EXPECT_EQ(sales[0].subTotal + " " + sales[0].total, "164.5397 190.86");
        EXPECT_EQ(sales[1].subTotal + " " + sales[1].total, "164.5397 190.8661");
        EXPECT_EQ(sales[2].subTotal + " " + sales[2].total, "40.6354 47.14");
        EXPECT_EQ(sales[3].subTotal + " " + sales[3].total, "40.6354 47.1354");
        Sale above = sale(6, layout, "MXN", probe, 2, Way::FourDecimalHeader);
        above.subTotal = "164.6397";
        above.total = "190.9661";
        expectStampedAsBooked(layout, pac.account, sales, false,
                              {{above, "Los importes del documento no cuadran: sus partidas suman 164.5397, pero su "
                                       "subtotal es 164.6397"}});
        if (pac.account == FullServiceAccount) {
            const std::string cfdi = stampedCfdi(sales[1]);
            EXPECT_NE(cfdi.find("<cfdi:Traslado impuesto=\"IVA\" tasa=\"16.00\" importe=\"26.3264\"/>"),
                      std::string::npos)
                << cfdi;
        }
    }
}

// Hosts that keep the header to four decimals, sales made from seeds with every kind of
// discount, rebate and tax, in both layouts, through every PAC: each run ends, none is refused,
// every figure the host's (carried to the cent where the host rounded its total so: each tax
// within half a cent of the host's).
TEST_F(BookedSalesDriver, SalesOfAHeaderKeptToFourDecimalsAreStampedAsBooked) {
    callLimitSeconds = 300;
    expectEveryPacStampsDrawnSales(booked_sales::Way::FourDecimalHeader, 7877);
}

// A host that keeps each tax to four decimals under lines and a total to the cent: lines of
// 192.87 and 130.98, each with VAT at 16 % and IEPS at 8 %, VAT 51.8160 and IEPS 25.9080, the
// total 401.574 rounded to 401.57; with it, a sale of one tax and one a host of taxes to the
// cent books (401.58). Through every PAC, in both layouts, each goes out with its lines and
// total, each tax within half a cent of the host's. Then sales made from seeds of such hosts
// with every kind of discount, rebate and tax, through every PAC.
TEST_F(BookedSalesDriver, TaxesKeptToFourDecimalsUnderATotalToTheCentAreStampedThroughEveryPac) {
    using booked_sales::Way;
    callLimitSeconds = 300;
    auto withIeps = [](Line l) {
        l.ieps = 8;
        return l;
    };
    for (const Pac& pac : everyPac())
    for (Layout layout : {Layout::Older, Layout::Newer}) {
        SCOPED_TRACE(std::string(layout == Layout::Older ? "older layout" : "newer layout") + ", account " + pac.account);
        const std::vector<Line> probe = {withIeps(line("1", "192.87")), withIeps(line("1", "130.98"))};
        const Sale fourDecimals = sale(1, layout, "MXN", probe, 2, Way::FourDecimalTaxes);
        EXPECT_EQ(fourDecimals.subTotal + " " + fourDecimals.total, "323.85 401.57");
        EXPECT_EQ(fourDecimals.figures.at("Traslado IVA 16"), 51816000);
        EXPECT_EQ(fourDecimals.figures.at("Traslado IEPS 8"), 25908000);
        const std::vector<Sale> sales = {fourDecimals, sale(2, layout, "MXN", probe),
                                         sale(3, layout, "USD", {line("3", "41.37"), line("1", "0.99")}, 2,
                                              Way::FourDecimalTaxes)};
        EXPECT_EQ(sales[1].total, "401.58");
        expectStampedAsBooked(layout, pac.account, sales);
    }
    expectEveryPacStampsDrawnSales(Way::FourDecimalTaxes, 6029);
}

// The sales that were read wrong, in one run through every PAC in both layouts: taxes kept to four
// decimals under lines and a total to the cent (with withheld and local taxes too), four-decimal
// headers with a local tax kept to four decimals or ending in zeros, a four-decimal subtotal whose
// total is its nearer cent and its lines' taxes to the cent, a half cent rounded to the even cent.
// Each is stamped with a CFDI valid as a PAC checks it, its seal good, each tax within half a cent
// of the host's where the CFDI cannot carry it as booked, the total the host's; a four-decimal
// header a peso off and one of a local tax alone kept to four decimals are refused before any
// request, naming the figures as booked.
TEST_F(BookedSalesDriver, TheProbesAreStampedWithinTheirRoundingThroughEveryPac) {
    callLimitSeconds = 120;
    for (const Pac& pac : everyPac())
    for (Layout layout : {Layout::Older, Layout::Newer}) {
        SCOPED_TRACE(std::string(layout == Layout::Older ? "older layout" : "newer layout") + ", account " + pac.account);
        std::vector<Sale> stamped;
        std::vector<std::pair<Sale, std::string>> refused;
        for (const booked_sales::Probe& probe : booked_sales::probes(layout, 1)) {
            if (probe.refusal.empty()) stamped.push_back(probe.sale);
            else refused.push_back({probe.sale, probe.refusal});
        }
        expectStampedAsBooked(layout, pac.account, stamped, false, refused);
    }
}

// Sales made from seeds in every way of booking, in both layouts, with and without the
// document's own discounts taken apart, through both PACs that take a sealed CFDI: none is
// refused, every figure the host's.
TEST_F(BookedSalesDriver, SalesMadeFromSeedsAreStampedAsBooked) {
    for (Layout layout : {Layout::Older, Layout::Newer}) {
        for (bool cascading : {false, true}) {
            std::vector<Sale> sales;
            for (std::uint32_t seed = 1; sales.size() < 60u && seed < 2000; ++seed) {
                Sale s = booked_sales::generate(seed * 104729 + (layout == Layout::Newer), layout,
                                                static_cast<int>(sales.size()) + 1, 60);
                if (s.cascading == cascading) sales.push_back(s);
            }
            // Each PAC that takes a sealed CFDI gets each layout, one kind of discount each.
            const char* account = (layout == Layout::Older) != cascading ? SfAccount : StampOnlyAccount;
            SCOPED_TRACE(std::string(layout == Layout::Older ? "older" : "newer") + " layout, account " + account +
                         (cascading ? ", document discounts" : ""));
            expectStampedAsBooked(layout, account, sales, cascading);
        }
    }
}

}  // namespace
}  // namespace stampingdriver
