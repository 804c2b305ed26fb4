// Sales as hosts book them, made from many seeds in every way hosts book (line by line, each tax
// on its sum, the discounted unit price rounded, four-decimal lines under a header to the cent, a
// header kept to four decimals, taxes kept to four decimals under lines to the cent),
// with line discounts, rebates and the document's own discounts together, loaded from host
// databases of both layouts: none is refused, and the CFDI of each is valid against the
// authority's schema, adds up as a PAC checks it, and carries every figure the host booked (each
// line's amount, the discount, each tax by kind and rate, the total); the full service's native
// invoice of each adds up too.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "cfdi/model/xml_generation.h"
#include "tests/cfdi/booked_probes.h"
#include "tests/cfdi/booked_sales.h"
#include "tests/cfdi/loader/loader_fixture.h"
#include "tests/support/sat_reference.h"

namespace loadertest {
namespace {

using booked_sales::Layout;
using booked_sales::Sale;

class BookedSales : public LoaderTest, public ::testing::WithParamInterface<db::fixtures::Layout> {
protected:
    BookedSales() : LoaderTest(GetParam()) {}

    void SetUp() override {
        LoaderTest::SetUp();
        if (newer()) {
            const long issuer = db->insert("orgBusinessEntity", {{"OfficialName", Variant("Emisora")},
                                                                 {"CFDBusinessEntityID", Variant(77)}});
            addIssuer(issuer);
            customer = db->insert("orgBusinessEntity", {{"OfficialName", Variant("Cliente")}});
        } else {
            addIssuer();
        }
    }

    Layout layout() const { return newer() ? Layout::Newer : Layout::Older; }

    // Loads the sales in one call (the document discounts taken apart or not, as each sale asks)
    // and holds the CFDI of each against the host's figures.
    void expectEachAsBooked(const std::vector<Sale>& sales, bool cascading) {
        std::string ids;
        for (const Sale& sale : sales)
            if (sale.cascading == cascading) ids += (ids.empty() ? "" : ",") + std::to_string(sale.id);
        if (ids.empty()) return;
        db->conn().execute(std::string("DELETE FROM ") + (newer() ? "engParameter" : "engParameters") +
                           " WHERE \"Key\" = 'CascadingDiscountSumItem'");
        if (cascading) setParameter("CascadingDiscountSumItem", Variant("1"));
        auto documents = load(5, Variant(ids));
        EXPECT_TRUE(messageTexts().empty()) << messageTexts()[0];
        const auto templates = std::filesystem::path(ADDIN_SOURCE_DIR) / "tests/fixtures/cfdi";
        for (const Sale& sale : sales) {
            if (sale.cascading != cascading) continue;
            SCOPED_TRACE(sale.describe());
            auto d = documents->item(Variant("ID" + std::to_string(sale.id)));
            ASSERT_TRUE(d);
            EXPECT_EQ(d->amountsRefusal(), "");
            const std::string xml = cfdi::model::fillTemplateFile(templates / "XMLSAT.Standard.xml", *d);
            sat_reference::expectAcceptedByPac(xml, false);
            EXPECT_EQ(booked_sales::differences(sale, booked_sales::cfdiFigures(xml)), "");
            EXPECT_EQ(booked_sales::nativeArithmetic(
                          cfdi::model::fillTemplateFile(templates / "XMLMySuite.Standard.xml", *d)),
                      "");
            ++checked;
        }
    }

    long customer = 0;
    int checked = 0;
};

TEST_P(BookedSales, EverySaleGoesOutWithTheHostsFigures) {
    std::vector<Sale> sales;
    std::string sql;
    for (std::uint32_t seed = 1; seed <= 300; ++seed) {
        sales.push_back(booked_sales::generate(seed * 7919 + (newer() ? 1 : 0), layout(), static_cast<int>(seed)));
        sql += booked_sales::sql(sales.back(), customer);
    }
    db->conn().executeScript(sql);
    expectEachAsBooked(sales, false);
    expectEachAsBooked(sales, true);
    EXPECT_EQ(checked, 300);

    // Every way of booking met rebates beside document discounts of both kinds, and rebates of
    // every kind met document discounts.
    std::set<std::pair<int, bool>> met;
    std::set<std::string> rebates;
    for (const Sale& sale : sales) {
        if (!sale.cascading) continue;
        for (const booked_sales::Line& l : sale.lines) {
            if (l.price[0] != '-') continue;
            met.insert({static_cast<int>(sale.way), sale.compounded});
            rebates.insert(l.vat ? "VAT " + std::to_string(static_cast<int>(*l.vat)) : "exempt");
            if (l.ieps != 0) rebates.insert("IEPS");
            if (l.withheldVat != 0) rebates.insert("withheld VAT");
        }
    }
    EXPECT_EQ(met.size(), 8u);
    EXPECT_EQ(rebates, (std::set<std::string>{"IEPS", "VAT 0", "VAT 11", "VAT 16", "exempt", "withheld VAT"}));
}

// Hosts that keep the header (subtotal, each tax, total) to four decimals, the total their sum
// or rounded to the cent, with every kind of discount, rebate and tax of the other ways: none is
// refused, and each CFDI carries the host's figures (to the cent beside them where the host
// rounded its total so).
TEST_P(BookedSales, SalesOfAHeaderKeptToFourDecimalsGoOutWithTheHostsFigures) {
    std::vector<Sale> sales;
    std::string sql;
    int toTheCent = 0;
    for (std::uint32_t seed = 1; seed <= 120; ++seed) {
        sales.push_back(booked_sales::generate(seed * 6151 + (newer() ? 1 : 0), layout(), static_cast<int>(seed), 200,
                                               booked_sales::Way::FourDecimalHeader));
        sql += booked_sales::sql(sales.back(), customer);
        toTheCent += sales.back().totalToTheCent;
    }
    db->conn().executeScript(sql);
    expectEachAsBooked(sales, false);
    expectEachAsBooked(sales, true);
    EXPECT_EQ(checked, 120);
    EXPECT_GT(toTheCent, 30);
    EXPECT_LT(toTheCent, 90);
}

// Hosts that keep each tax to four decimals under lines and a total to the cent, with every
// kind of discount, rebate and tax of the other ways: none is refused, and each CFDI carries the
// host's lines and total, and each tax within half a cent of the host's.
TEST_P(BookedSales, TaxesKeptToFourDecimalsUnderATotalToTheCentGoOutWithinHalfACent) {
    std::vector<Sale> sales;
    std::string sql;
    int severalTaxes = 0;
    for (std::uint32_t seed = 1; seed <= 120; ++seed) {
        sales.push_back(booked_sales::generate(seed * 4507 + (newer() ? 1 : 0), layout(), static_cast<int>(seed), 200,
                                               booked_sales::Way::FourDecimalTaxes));
        sql += booked_sales::sql(sales.back(), customer);
        int taxes = 0;
        for (const auto& [name, amount] : sales.back().figures)
            taxes += amount != 0 && name.rfind("importe", 0) != 0 && name != "subTotal" && name != "descuento" &&
                     name != "total";
        severalTaxes += taxes > 1;
    }
    db->conn().executeScript(sql);
    expectEachAsBooked(sales, false);
    expectEachAsBooked(sales, true);
    EXPECT_EQ(checked, 120);
    EXPECT_GT(severalTaxes, 40);
}

// The sales that were read wrong (taxes kept to four decimals under lines and a total to the
// cent; four-decimal headers with local taxes kept to four decimals, or ending in zeros; a
// four-decimal subtotal whose total is its nearer cent and its lines' taxes to the cent; a half
// cent rounded to the even cent): each goes out with the host's figures, each tax within half a
// cent of the host's where the CFDI cannot carry them as booked; those no such figures make are
// refused, naming the figures with the decimals the host booked.
TEST_P(BookedSales, TheProbesGoOutWithinTheirRoundingOrAreRefused) {
    const std::vector<booked_sales::Probe> probes = booked_sales::probes(layout(), 1);
    std::string sql, ids;
    for (const booked_sales::Probe& probe : probes) {
        sql += booked_sales::sql(probe.sale, customer);
        ids += (ids.empty() ? "" : ",") + std::to_string(probe.sale.id);
    }
    db->conn().executeScript(sql);
    auto documents = load(5, Variant(ids));
    const auto templates = std::filesystem::path(ADDIN_SOURCE_DIR) / "tests/fixtures/cfdi";
    for (const booked_sales::Probe& probe : probes) {
        SCOPED_TRACE(probe.why + "\n" + probe.sale.describe());
        auto d = documents->item(Variant("ID" + std::to_string(probe.sale.id)));
        ASSERT_TRUE(d);
        EXPECT_EQ(d->amountsRefusal(), probe.refusal);
        if (!probe.refusal.empty()) continue;
        const std::string xml = cfdi::model::fillTemplateFile(templates / "XMLSAT.Standard.xml", *d);
        sat_reference::expectAcceptedByPac(xml, false);
        EXPECT_EQ(booked_sales::differences(probe.sale, booked_sales::cfdiFigures(xml)), "");
        EXPECT_EQ(booked_sales::nativeArithmetic(cfdi::model::fillTemplateFile(templates / "XMLMySuite.Standard.xml", *d)),
                  "");
    }
}

INSTANTIATE_TEST_SUITE_P(BothLayouts, BookedSales,
                         ::testing::Values(db::fixtures::Layout::ZVK9, db::fixtures::Layout::QN),
                         [](const auto& info) { return info.param == db::fixtures::Layout::QN ? "Newer" : "Older"; });

}  // namespace
}  // namespace loadertest
