// Sales as hosts book them, through the host driver on databases of both layouts against the PAC
// stand-ins over HTTPS: sold by weight, prices of four to seven decimals, a host that keeps four
// decimals, line discounts over many lines, rebates beside many lines and carrying IEPS, exempt
// lines, and sales made from seeds. Every one is stamped; its CFDI is valid against the
// authority's schema, its seal verifies over the authority's original string, and it carries
// every figure the host booked.

#include <vector>

#include "tests/cfdi/booked_sales.h"
#include "tests/cfdi/run/stamping_driver_fixture.h"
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
    void expectStampedAsBooked(Layout layout, const char* account, const std::vector<Sale>& sales,
                               bool cascading = false) {
        SetUp();
        const bool newer = layout == Layout::Newer;
        std::string seed = newer ? newerLayoutBase(account) : olderLayoutBase(account);
        if (cascading)
            seed += std::string("INSERT INTO ") + (newer ? "engParameter" : "engParameters") +
                    " (\"Key\", \"Value\") VALUES ('CascadingDiscountSumItem', '1');";
        std::string ids;
        for (const Sale& sale : sales) {
            seed += booked_sales::sql(sale);
            ids += (ids.empty() ? "" : ", ") + std::to_string(sale.id);
        }
        createDatabase(newer ? "QN" : "ZVK9", seed);
        const auto run = newer ? newerLayoutCall(account, ids) : olderLayoutCall(account, ids, {"Timbrar"});
        EXPECT_EQ(run.status, 0) << run.out;
        EXPECT_NE(run.out.find("Documentos timbrados: " + std::to_string(sales.size())), std::string::npos) << run.out;
        for (const Sale& sale : sales) {
            SCOPED_TRACE(sale.describe());
            const std::string cfdi = stampedCfdi(sale);
            if (cfdi.empty()) continue;
            sat_reference::expectAcceptedByPac(cfdi, true);
            EXPECT_EQ(booked_sales::cfdiFigures(cfdi), sale.figures);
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
    static Sale sale(int id, Layout layout, const char* currency, std::vector<Line> lines, int amountDecimals = 2) {
        Sale s;
        s.id = id;
        s.layout = layout;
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

// Sales made from seeds, in both layouts, with and without the document's own discounts taken
// apart, through both PACs that take a sealed CFDI: none is refused, every figure the host's.
TEST_F(BookedSalesDriver, SalesMadeFromSeedsAreStampedAsBooked) {
    for (Layout layout : {Layout::Older, Layout::Newer}) {
        for (bool cascading : {false, true}) {
            std::vector<Sale> sales;
            for (std::uint32_t seed = 1; sales.size() < (cascading ? 4u : 16u) && seed < 2000; ++seed) {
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
