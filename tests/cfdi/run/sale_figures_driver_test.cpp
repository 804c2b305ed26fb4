// A sale's CFDI as the host calls for it, through the host driver on databases of both layouts
// against the PAC stand-ins over HTTPS: what is sent says what the host booked (its total to
// the cent, its taxes federal and local, its customs dates) in the tax authority's schema, with
// a seal that verifies over the authority's original string; what cannot be sent so is refused
// before any request, saying why.

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <vector>

#include "platform/runtime/text.h"
#include "platform/xml/document.h"
#include "tests/cfdi/run/stamping_driver_fixture.h"
#include "tests/platform/crypto/test_credentials.h"
#include "tests/support/sat_reference.h"

namespace stampingdriver {
namespace {

class SaleFiguresDriver : public StampingDriver {
protected:
    // An invoice of the older layout, to be numbered, with the host's own figures and `lines`.
    static std::string sale(int id, const std::string& currency, const std::string& rate, const std::string& subTotal,
                            const std::string& total, const std::string& lines) {
        return invoiceHeader(id, "NULL", currency, rate, subTotal, total, "(IMPORTE CON LETRA)") + lines;
    }

    // Sale 5 of the newer layout: 500 at 2 % of local tax, under customs data dated by a DATETIME
    // column, and 200 at 3 %, both at 16 % of VAT; booked at 828.
    static std::string localTaxesSale() {
        return newerSale(5, "MXN", "1", "700", "828", "(OCHOCIENTOS VEINTIOCHO PESOS 00/100 M.N.)",
                         newerLine(5, 1, "1", "500", "500", "2", ", CustomsNumber, CustomsDate, CustomsOffice",
                                   ", '16 47 3807 6000123', '2026-11-02 00:00:00', 'Manzanillo'") +
                             newerLine(5, 2, "1", "200", "200", "3"));
    }

    static void expectTotal(const std::string& cfdi, const std::string& total) {
        EXPECT_NE(cfdi.find(" total=\"" + total + "\""), std::string::npos) << cfdi;
    }

    struct Sale {
        int id;
        std::string sql;
        const char* total;
    };
    // The sales of a database of the layout, stamped in one run through the account's PAC, which
    // takes a sealed CFDI: every CFDI valid against the authority's schema, adding up exactly,
    // its seal good over the authority's original string, its total the host's. Gives the
    // stamped CFDI of each sale.
    std::function<std::string(int)> expectStampedAsBooked(const std::string& layout, const std::string& account,
                                                          const std::vector<Sale>& sales) {
        const bool newer = layout == "QN";
        SetUp();
        std::string seed = newer ? newerLayoutBase(account) : olderLayoutBase(account);
        std::string ids;
        for (const Sale& s : sales) {
            seed += s.sql;
            ids += (ids.empty() ? "" : ", ") + std::to_string(s.id);
        }
        createDatabase(layout, seed);
        const auto run = newer ? newerLayoutCall(account, ids) : olderLayoutCall(account, ids, {"Timbrar"});
        EXPECT_EQ(run.status, 0) << run.out;
        EXPECT_NE(run.out.find("Documentos timbrados: " + std::to_string(sales.size())), std::string::npos) << run.out;
        const std::function<std::string(int)> cfdiOf = [this, newer](int id) {
            return newer ? newerCfdi(id) : stampedCfdi(id);
        };
        for (const Sale& s : sales) {
            SCOPED_TRACE(s.id);
            const std::string cfdi = cfdiOf(s.id);
            sat_reference::expectAcceptedByPac(cfdi, true);
            expectTotal(cfdi, s.total);
        }
        return cfdiOf;
    }

    // A run refused before any request, saying why, and the host's document marked failed with
    // the reason. No request reaches a PAC that takes a sealed CFDI; the full service, which
    // first asks whether it issued the document already, gets no stamp request.
    void expectRefusedBeforeAnyRequest(const driver_support::Result& run, const std::string& account,
                                       const std::string& message, const std::string& document) const {
        EXPECT_EQ(run.status, 0) << run.out;
        EXPECT_NE(run.out.find(message), std::string::npos) << run.out;
        EXPECT_NE(run.out.find("Documentos con Error: 1"), std::string::npos) << run.out;
        // One failure, one box.
        int told = 0;
        for (const auto& box : boxesShown(run.out)) told += box.find(message) != std::string::npos;
        EXPECT_EQ(told, 1) << run.out;
        if (account == FullServiceAccount)
            EXPECT_EQ(mySuite_->stampRequests().size(), 0u) << "nothing is sent for stamping";
        else
            EXPECT_EQ(sf_->requests().size() + mySuite_->requests().size(), 0u) << "nothing reaches a PAC";
        EXPECT_EQ(cell("SELECT CFDStatusID FROM " + document).toLong(), -1);
        EXPECT_NE(cell("SELECT CFDStatusError FROM " + document).textOr("").find(message), std::string::npos);
    }
};

// Per-line VAT that rounds otherwise than the sum's, a rebate, customs data dated by a DATETIME
// column, a sale in dollars: each goes to both PACs that take a sealed CFDI as the host booked
// it, valid against the authority's schema, with a seal good over its original string.
TEST_F(SaleFiguresDriver, SalesOfTheOlderLayoutGoAsTheHostBookedThem) {
    const std::vector<Sale> sales = {
        {1, sale(1, "MXN", "1", "30.09", "34.89", invoiceLine(1, 1, "1", "10.03", "10.03") + invoiceLine(1, 2, "1", "10.03", "10.03") +
                                                     invoiceLine(1, 3, "1", "10.03", "10.03")),
         "34.89"},
        {2, sale(2, "MXN", "1", "600", "696", invoiceLine(2, 1, "1", "800", "800") + invoiceLine(2, 2, "1", "-200", "-200")), "696"},
        {3, sale(3, "MXN", "1", "100", "116", invoiceLine(3, 1, "1", "100", "100")) +
                "UPDATE tvInvoicesItems SET NumeroDePedimento='16 47 3807 6000123', FechaDePedimento='2026-11-02 "
                "00:00:00', NombreDeAduana='Manzanillo' WHERE InvoiceID=3;",
         "116"},
        {4, sale(4, "USD", "17.25", "250.5", "290.58", invoiceLine(4, 1, "3", "83.5", "250.5")), "290.58"},
    };
    for (const char* account : {SfAccount, StampOnlyAccount}) {
        SCOPED_TRACE(account);
        const auto cfdiOf = expectStampedAsBooked("ZVK9", account, sales);
        EXPECT_NE(cfdiOf(1).find("tasa=\"16.00\" importe=\"4.8\""), std::string::npos) << "the host's VAT";
        EXPECT_NE(cfdiOf(2).find("subTotal=\"800\" descuento=\"200\""), std::string::npos) << "the rebate";
        EXPECT_NE(cfdiOf(3).find("<cfdi:InformacionAduanera numero=\"16 47 3807 6000123\" fecha=\"2026-11-02\""),
                  std::string::npos);
        EXPECT_NE(cfdiOf(4).find("TipoCambio=\"17.25\" Moneda=\"USD\""), std::string::npos);
    }
}

// The newer layout: a sale of 500 at 2 % of local tax and 200 at 3 %, both with 16 % VAT,
// booked at 828, its first line under customs data dated by a DATETIME column. The CFDI carries
// each local tax at its rate in the complement, its total is the host's, and our original
// string, which the seal covers, is the authority's.
TEST_F(SaleFiguresDriver, ASaleWithLocalTaxesOfTheNewerLayoutGoesWithItsComplement) {
    for (const char* account : {SfAccount, StampOnlyAccount}) {
        SCOPED_TRACE(account);
        SetUp();
        createDatabase("QN", newerLayoutBase(account) + localTaxesSale());
        const auto run = newerLayoutCall(account, "5");
        EXPECT_EQ(run.status, 0) << run.out;
        EXPECT_NE(run.out.find("Documentos timbrados: 1"), std::string::npos) << run.out;
        // The newer layout's names carry no receiver; the files are inside the folder named
        // without its final separator.
        const std::string cfdi = newerCfdi(5);
        ASSERT_FALSE(cfdi.empty()) << run.out;
        sat_reference::expectAcceptedByPac(cfdi, true);
        expectTotal(cfdi, "828");
        EXPECT_NE(cfdi.find("TotaldeRetenciones=\"0\" TotaldeTraslados=\"16\"><implocal:TrasladosLocales "
                            "ImpLocTrasladado=\"IMPUESTO LOCAL\" TasadeTraslado=\"2\" Importe=\"10\"/>"
                            "<implocal:TrasladosLocales ImpLocTrasladado=\"IMPUESTO LOCAL\" TasadeTraslado=\"3\" "
                            "Importe=\"6\"/></implocal:ImpuestosLocales>"),
                  std::string::npos)
            << cfdi;
        EXPECT_NE(cfdi.find("fecha=\"2026-11-02\""), std::string::npos);
        EXPECT_EQ(cfdi.find("<tfd:TimbreFiscalDigital"), cfdi.rfind("<tfd:TimbreFiscalDigital")) << "one stamp";
        // The seal verified above is ours, made over our original string: it verifies over the
        // authority's only where the two are the same, and the authority's reads every local tax.
        const std::string original = sat_reference::originalString(cfdi);
        EXPECT_NE(original.find("|1.0|0|16|IMPUESTO LOCAL|2|10|IMPUESTO LOCAL|3|6||"), std::string::npos) << original;
    }
}

// The newer layout's sales of the other kinds it has: per-line VAT that rounds otherwise than
// the sum's, a rebate (a line of a negative amount), a sale in dollars. Each goes to both PACs
// that take a sealed CFDI as the host booked it, as the older layout's do.
TEST_F(SaleFiguresDriver, SalesOfTheNewerLayoutGoAsTheHostBookedThem) {
    const std::vector<Sale> sales = {
        {1, newerSale(1, "MXN", "1", "30.09", "34.89", "(TREINTA Y CUATRO PESOS 89/100 M.N.)",
                      newerLine(1, 1, "1", "10.03", "10.03") + newerLine(1, 2, "1", "10.03", "10.03") +
                          newerLine(1, 3, "1", "10.03", "10.03")),
         "34.89"},
        {2, newerSale(2, "MXN", "1", "600", "696", "(SEISCIENTOS NOVENTA Y SEIS PESOS 00/100 M.N.)",
                      newerLine(2, 1, "1", "800", "800") + newerLine(2, 2, "1", "-200", "-200")),
         "696"},
        {3, newerSale(3, "USD", "17.25", "250.5", "290.58", "(DOSCIENTOS NOVENTA DOLARES 58/100 USD)",
                      newerLine(3, 1, "3", "83.5", "250.5")),
         "290.58"},
    };
    for (const char* account : {SfAccount, StampOnlyAccount}) {
        SCOPED_TRACE(account);
        const auto cfdiOf = expectStampedAsBooked("QN", account, sales);
        EXPECT_NE(cfdiOf(1).find("tasa=\"16.00\" importe=\"4.8\""), std::string::npos) << "the host's VAT";
        EXPECT_NE(cfdiOf(2).find("subTotal=\"800\" descuento=\"200\""), std::string::npos) << "the rebate";
        EXPECT_NE(cfdiOf(3).find("TipoCambio=\"17.25\" Moneda=\"USD\""), std::string::npos);
    }
}

// What a CFDI says of its taxes, as numbers: each entry by kind, the transferred ones with their
// rate ("Traslado IEPS 26.5", "Retencion ISR"), and "total".
std::map<std::string, double> taxFigures(const std::string& cfdi) {
    std::map<std::string, double> figures;
    const xml::Document document = xml::Document::parse(cfdi);
    const xml::Node root = document.documentElement();
    auto number = [](const xml::Node& node, const char* attribute) {
        return std::stod(node.getAttribute(attribute).value_or("0"));
    };
    figures["total"] = number(root, "total");
    for (const xml::Node& tax : root.selectNodes("cfdi:Impuestos/cfdi:Retenciones/cfdi:Retencion"))
        figures["Retencion " + tax.getAttribute("impuesto").value_or("")] += number(tax, "importe");
    for (const xml::Node& tax : root.selectNodes("cfdi:Impuestos/cfdi:Traslados/cfdi:Traslado")) {
        std::ostringstream rate;
        rate << number(tax, "tasa");
        figures["Traslado " + tax.getAttribute("impuesto").value_or("") + " " + rate.str()] += number(tax, "importe");
    }
    return figures;
}

// A fees invoice whose lines round otherwise one by one than in sum (VAT at 16 %, VAT withheld
// at 10.6667 %, ISR withheld at 10 %), a sale with IEPS at 8 % and at 26.5 %, and a line priced
// at 30.5065 × 7 booked to the cent, on databases of both layouts through each of the three
// PACs. Every tax figure of the CFDI sent is the host's sum of its lines' cents (each IEPS rate
// its own entry), the total is the host's, the line's amount and unit value are the host's; the
// CFDI is valid against the authority's schema and its seal verifies over the authority's
// original string.
TEST_F(SaleFiguresDriver, EveryTaxAndUnitValueIsTheHostsLineByLine) {
    const auto& credentials = crypto_test::credentials();
    mySuite_->setIssuerSeal({credentials.certificateDer.string(), credentials.keyClearDer.string(),
                             sat_reference::originalStringStylesheet().string()});
    using Figures = std::map<std::string, double>;
    const Figures fees = {{"total", 2179.11}, {"Traslado IVA 16", 365.72}, {"Retencion IVA", 243.83},
                          {"Retencion ISR", 228.59}};
    const Figures ieps = {{"total", 1825.57}, {"Traslado IVA 16", 227.68}, {"Traslado IEPS 8", 87.44},
                          {"Traslado IEPS 26.5", 87.45}};
    const Figures fourDecimals = {{"total", 247.72}, {"Traslado IVA 16", 34.17}};
    const double feeLines[] = {768.65, 669.31, 391.09, 142.36, 314.40};

    // The older layout: the fees are a fee receipt, withholding at the receipt's rates.
    std::string olderFees =
        "INSERT INTO tvHonoraryNotes (HonoraryNoteID, SeriesHonoraryNoteNumber, ClientID, \"Date HonoraryNote\", "
        "Currency, Rate, \"Sub Total\", Total, \"Total letter\", RetencionIVAPerc, RetencionISRPerc) VALUES (1, 'H', "
        "3, '2026-12-14 10:00:00', 'MXN', 1, 2285.81, 2179.11, '(DOS MIL CIENTO SETENTA Y NUEVE PESOS 11/100 M.N.)', "
        "10.6667, 10);"
        "INSERT INTO tvCFDDocumentData (DocumentTable, DocumentID, LugarExpedicion, TipoDeComprobanteSAT, RFCReceptor, "
        "NombreReceptor, ReceptorDomicilioFiscalCalle, ReceptorDomicilioFiscalNumeroExterior, "
        "ReceptorDomicilioFiscalColonia, ReceptorDomicilioFiscalMunicipio, ReceptorDomicilioFiscalEstado, "
        "ReceptorDomicilioFiscalPais, ReceptorDomicilioFiscalCodigoPostal, MetodoDePago, FormOfPaymentPartialities) "
        "VALUES ('tvHonoraryNotes', 1, 'Guadalajara, Jalisco', 'ingreso', 'BBB020202BB2', 'Cliente Uno', 'Calle 1', "
        "'7', 'Americana', 'Zapopan', 'Jalisco', 'Mexico', '45000', 'Transferencia', 0);";
    std::string newerFees;
    for (int i = 0; i < 5; ++i) {
        const std::string fee = runtime::decimalText(feeLines[i], 2);
        olderFees += "INSERT INTO tvHonoraryNotesItems (HonoraryNoteID, LineNbr, Quantity, Description, \"Price Unit\", "
                     "Total, VATPerc) VALUES (1, " + std::to_string(i + 1) + ", 1, 'Honorarios', " + fee + ", " + fee +
                     ", 16);";
        newerFees += newerLine(1, i + 1, "1", fee, fee, "0", ", VATRetentionPerc, ISRRetentionPerc", ", 10.6667, 10");
    }
    const std::string olderSales =
        sale(2, "MXN", "1", "1423", "1825.57",
             invoiceLine(2, 1, "2", "546.5", "1093") + invoiceLine(2, 2, "1", "330", "330") +
                 "UPDATE tvInvoicesItems SET IEPSPerc=8 WHERE InvoiceID=2 AND LineNbr=1;"
                 "UPDATE tvInvoicesItems SET IEPSPerc=26.5 WHERE InvoiceID=2 AND LineNbr=2;") +
        sale(3, "MXN", "1", "213.55", "247.72", invoiceLine(3, 1, "7", "30.5065", "213.55"));
    const std::string newerSales =
        newerSale(1, "MXN", "1", "2285.81", "2179.11", "(DOS MIL CIENTO SETENTA Y NUEVE PESOS 11/100 M.N.)", newerFees) +
        newerSale(2, "MXN", "1", "1423", "1825.57", "(MIL OCHOCIENTOS VEINTICINCO PESOS 57/100 M.N.)",
                  newerLine(2, 1, "2", "546.5", "1093", "0", ", IEPSPerc", ", 8") +
                      newerLine(2, 2, "1", "330", "330", "0", ", IEPSPerc", ", 26.5")) +
        newerSale(3, "MXN", "1", "213.55", "247.72", "(DOSCIENTOS CUARENTA Y SIETE PESOS 72/100 M.N.)",
                  newerLine(3, 1, "7", "30.5065", "213.55"));

    for (const char* layout : {"ZVK9", "QN"}) {
        for (const char* account : {SfAccount, StampOnlyAccount, FullServiceAccount}) {
            SCOPED_TRACE(std::string(layout) + " " + account);
            SetUp();
            const bool newer = std::string(layout) == "QN";
            createDatabase(layout, newer ? newerLayoutBase(account) + newerSales
                                         : olderLayoutBase(account) + olderFees + olderSales);
            std::vector<driver_support::Result> runs;
            if (newer) {
                runs.push_back(newerLayoutCall(account, "1, 2, 3"));
            } else {
                runs.push_back(olderLayoutCall(account, "2, 3", {"Timbrar"}));
                runs.push_back(sellaro({"SoftwareZVK=ZVK9", "SoftwareVersion=TV2.5.9", "DocumentTypeID=8",
                                        "CFDIBusinessEntityID=" + std::string(account), "AllIDs=1"},
                                       {"Timbrar"}));
            }
            for (const auto& run : runs) {
                EXPECT_EQ(run.status, 0) << run.out;
                EXPECT_EQ(run.out.find("Documentos con Error"), std::string::npos) << run.out;
            }
            std::map<double, std::string> byTotal;
            for (const std::string& cfdi : stampedCfdis()) byTotal[taxFigures(cfdi).at("total")] = cfdi;
            ASSERT_EQ(byTotal.size(), 3u);
            for (const Figures* expected : {&fees, &ieps, &fourDecimals}) {
                const std::string& cfdi = byTotal[expected->at("total")];
                SCOPED_TRACE(cfdi);
                Figures figures = taxFigures(cfdi);
                for (auto& [name, amount] : figures) amount = std::round(amount * 10000) / 10000;
                EXPECT_EQ(figures, *expected);
                xml::Document stamped = xml::Document::parse(cfdi);
                // The full service's own addenda aside, as a PAC's are no part of the CFDI it checks.
                for (xml::Node addenda : stamped.documentElement().selectNodes("cfdi:Addenda"))
                    stamped.documentElement().removeChild(addenda);
                sat_reference::expectAcceptedByPac(stamped.xml(), true);
            }
            for (const char* shown : {"cantidad=\"7\"", "valorUnitario=\"30.5065\"", "importe=\"213.55\""})
                EXPECT_NE(byTotal[247.72].find(shown), std::string::npos) << shown << " in " << byTotal[247.72];
        }
    }
}

// MySuite's full service makes the CFDI itself, of the native invoice it receives: what it
// receives are the host's figures, each local tax at its rate included, so the CFDI it makes of
// each sale of either layout carries the host's total to the cent, adds up exactly and is valid
// against the authority's schema.
TEST_F(SaleFiguresDriver, TheFullServiceReceivesTheHostsFiguresOfEitherLayout) {
    const auto& credentials = crypto_test::credentials();
    mySuite_->setIssuerSeal({credentials.certificateDer.string(), credentials.keyClearDer.string(),
                             sat_reference::originalStringStylesheet().string()});
    struct Layout {
        const char* name;
        std::string seed;
        std::function<driver_support::Result()> call;
        std::vector<const char*> totals;  // as the service writes them
    };
    const Layout layouts[] = {
        {"ZVK9",
         olderLayoutBase(FullServiceAccount) +
             sale(1, "MXN", "1", "30.09", "34.89",
                  invoiceLine(1, 1, "1", "10.03", "10.03") + invoiceLine(1, 2, "1", "10.03", "10.03") +
                      invoiceLine(1, 3, "1", "10.03", "10.03")) +
             sale(2, "MXN", "1", "600", "696", invoiceLine(2, 1, "1", "800", "800") + invoiceLine(2, 2, "1", "-200", "-200")) +
             sale(3, "MXN", "1", "100", "116", invoiceLine(3, 1, "1", "100", "100")) +
             "UPDATE tvInvoicesItems SET NumeroDePedimento='16 47 3807 6000123', FechaDePedimento='2026-11-02 "
             "00:00:00', NombreDeAduana='Manzanillo' WHERE InvoiceID=3;" +
             sale(4, "USD", "17.25", "250.5", "290.58", invoiceLine(4, 1, "3", "83.5", "250.5")),
         [&] { return olderLayoutCall(FullServiceAccount, "1, 2, 3, 4", {"Timbrar"}); },
         {"116.00", "290.58", "34.89", "696.00"}},
        {"QN",
         newerLayoutBase(FullServiceAccount) +
             newerSale(1, "MXN", "1", "30.09", "34.89", "(TREINTA Y CUATRO PESOS 89/100 M.N.)",
                       newerLine(1, 1, "1", "10.03", "10.03") + newerLine(1, 2, "1", "10.03", "10.03") +
                           newerLine(1, 3, "1", "10.03", "10.03")) +
             newerSale(2, "MXN", "1", "600", "696", "(SEISCIENTOS NOVENTA Y SEIS PESOS 00/100 M.N.)",
                       newerLine(2, 1, "1", "800", "800") + newerLine(2, 2, "1", "-200", "-200")) +
             newerSale(3, "USD", "17.25", "250.5", "290.58", "(DOSCIENTOS NOVENTA DOLARES 58/100 USD)",
                       newerLine(3, 1, "3", "83.5", "250.5")) +
             localTaxesSale(),
         [&] { return newerLayoutCall(FullServiceAccount, "1, 2, 3, 5"); },
         {"290.58", "34.89", "696.00", "828.00"}},
    };
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.name);
        SetUp();
        createDatabase(layout.name, layout.seed);
        const auto run = layout.call();
        EXPECT_EQ(run.status, 0) << run.out;
        EXPECT_NE(run.out.find("Documentos timbrados: 4"), std::string::npos) << run.out;
        EXPECT_EQ(mySuite_->stampRequests().size(), 4u);
        std::vector<std::string> totals;
        for (const std::string& cfdi : stampedCfdis()) {
            SCOPED_TRACE(cfdi.substr(0, 400));
            const std::string total = xml::Document::parse(cfdi).documentElement().getAttribute("total").value_or("");
            totals.push_back(total);
            if (total == "828.00") {
                // Each local tax travels at its rate in the native invoice, and so in the
                // service's complement.
                EXPECT_NE(cfdi.find("TotaldeTraslados=\"16.00\"><implocal:TrasladosLocales ImpLocTrasladado="
                                    "\"IMPUESTO LOCAL\" TasadeTraslado=\"2.00\" Importe=\"10.00\"/>"
                                    "<implocal:TrasladosLocales ImpLocTrasladado=\"IMPUESTO LOCAL\" "
                                    "TasadeTraslado=\"3.00\" Importe=\"6.00\"/>"),
                          std::string::npos);
                EXPECT_EQ(cfdi.find("impuesto=\"LOCAL\""), std::string::npos) << "no local tax among the federal ones";
            }
            // The service's own addenda aside, as a PAC's are no part of the CFDI it checks.
            xml::Document stamped = xml::Document::parse(cfdi);
            for (xml::Node addenda : stamped.documentElement().selectNodes("cfdi:Addenda"))
                stamped.documentElement().removeChild(addenda);
            sat_reference::expectAcceptedByPac(stamped.xml(), true);
        }
        std::sort(totals.begin(), totals.end());
        EXPECT_EQ(totals, std::vector<std::string>(layout.totals.begin(), layout.totals.end()));
    }
}

// What cannot be sent as it stands is refused before any request, in Spanish, naming why: a
// sale whose own figures do not add up (both amounts; a 200-line sale gets no more leeway than
// one line's; what the rebates and the document's discounts take off, each by name), a line
// booked beyond the authority's rounding (line, field, both amounts), a key of another certificate, a text
// with a NUL in it or with bytes that are not UTF-8 (the field), a customs date typed as text
// that is no date (the field and its value), a template without the seal's attribute (by name). The full
// service, which seals the CFDI it makes, gets the same checks of what the host sends.
TEST_F(SaleFiguresDriver, WhatCannotBeSentAsItStandsIsRefusedBeforeAnyRequest) {
    const stdfs::path data = folder() / "sellaro-data";
    stdfs::create_directories(data);
    for (const char* file : {"XMLSAT.Standard.xml", "XMLMySuite.Standard.xml", "cadenaoriginal_3_2.xslt"})
        stdfs::copy_file(fixture(std::string("tests/fixtures/cfdi/") + file), data / file,
                         stdfs::copy_options::overwrite_existing);
    std::string hundredsOfLines;
    for (int i = 1; i <= 200; ++i) hundredsOfLines += invoiceLine(1, i, "1", "10.03", "10.03");
    std::string unsealed = readText(data / "XMLSAT.Standard.xml");
    unsealed.erase(unsealed.find(" sello=\"\""), 9);
    std::ofstream(data / "SinSello.xml") << unsealed;

    struct Case {
        const char* why;
        std::string sql;
        std::string message;
        bool seal = false;  // a case of the seal this component makes, which the full service does not take
    };
    const Case cases[] = {
        {"figures that do not add up", sale(1, "MXN", "1", "100", "120", invoiceLine(1, 1, "1", "100", "100")),
         "Los importes del documento no cuadran: su total es 120.00, pero su subtotal 100.00 más impuestos "
         "trasladados (16.00) menos impuestos retenidos (0.00) da 116.00"},
        {"200 lines whose figures are off by 1.50", sale(1, "MXN", "1", "2006", "2327.50", hundredsOfLines),
         "Los importes del documento no cuadran: su total es 2327.50, pero su subtotal 2006.00 más impuestos "
         "trasladados (320.00) menos impuestos retenidos (0.00) da 2326.00"},
        {"lines, a rebate and the document's discounts that do not make the subtotal",
         sale(1, "MXN", "1", "416.09", "485.95",
              invoiceLine(1, 1, "1", "300", "300") + invoiceLine(1, 2, "1", "99.90", "99.90") +
                  invoiceLine(1, 3, "1", "61.75", "61.75") + invoiceLine(1, 4, "1", "-25", "-25")) +
             "INSERT INTO tvCFDDocumentDiscounts (DocumentTable, DocumentID, Service, Base, Rate, Amount) VALUES "
             "('tvInvoices', 1, 'Pronto pago', 436.65, 5, 21.83), ('tvInvoices', 1, 'Volumen', 436.65, 2, 8.73);"
             "INSERT INTO engParameters (\"Key\", \"Value\") VALUES ('CascadingDiscountSumItem', '1');",
         "Los importes del documento no cuadran: sus partidas suman 461.65 y, menos 25.00 de bonificaciones y 30.56 "
         "de descuentos del documento, dan 406.09, pero su subtotal es 416.09"},
        {"a line booked beyond the rounding of its quantity by its price",
         sale(1, "MXN", "1", "250", "290", invoiceLine(1, 1, "7", "30.5065", "250")),
         "Los importes del documento no cuadran: la partida 1 (Tornillo) tiene importe (ConceptoImporte) 250.00, pero "
         "su cantidad por su valor unitario, 7 × 30.5065, da 213.55"},
        {"a key of another certificate",
         invoice(1, "NULL") + "UPDATE engParameters SET \"Value\"=" +
             quoted(crypto_test::credentials().otherKeyDer.string()) + " WHERE \"Key\"='CFDArchivoKEY';",
         "La llave privada '" + crypto_test::credentials().otherKeyDer.string() +
             "' no corresponde al certificado de sello digital",
         true},
        {"a wrong password",
         invoice(1, "NULL") + "UPDATE engParameters SET \"Value\"=" + quoted(scrambled("otra")) +
             " WHERE \"Key\"='CFDCertificatePassword';",
         "No se pudo abrir la llave privada: la contraseña es incorrecta", true},
        {"a NUL in a line's description",
         sale(1, "MXN", "1", "100", "116", invoiceLine(1, 1, "1", "100", "100", "'Tor' || char(0) || 'nillo de acero'")),
         "El campo ConceptoDescription de la partida 1 tiene un carácter que el CFDI no admite (0x00)"},
        {"a customs date that is no date",
         sale(1, "MXN", "1", "100", "116", invoiceLine(1, 1, "1", "100", "100")) +
             "UPDATE tvInvoicesItems SET NumeroDePedimento='16 47 3807 6000123', FechaDePedimento='pendiente', "
             "NombreDeAduana='Manzanillo' WHERE InvoiceID=1;",
         "El campo ConceptoFechaDePedimento de la partida 1 vale 'pendiente', que no es una fecha "
         "(InformacionAduanera fecha, de la forma aaaa-mm-dd)"},
        {"Windows-1252 bytes in a line's description",
         sale(1, "MXN", "1", "100", "116",
              invoiceLine(1, 1, "1", "100", "100", "'Cami' || CAST(X'F3' AS TEXT) || 'n de carga'")),
         "El campo ConceptoDescription de la partida 1 tiene un carácter que el CFDI no admite (byte 0xF3 que no es "
         "texto UTF-8)"},
        {"a template that writes no seal",
         invoice(1, "NULL") + "INSERT INTO engParameters (\"Key\", \"Value\") VALUES ('XMLMySuite', 'SinSello.xml');",
         "La plantilla XML no escribe en cfdi:Comprobante el atributo sello que el sello requiere", true},
    };
    ::setenv("SELLARO_DATA_DIR", data.c_str(), 1);
    for (const char* account : {SfAccount, StampOnlyAccount, FullServiceAccount}) {
        for (const Case& c : cases) {
            if (c.seal && account == FullServiceAccount) continue;
            SCOPED_TRACE(std::string(account) + ": " + c.why);
            SetUp();
            createDatabase("ZVK9", olderLayoutBase(account) + c.sql);
            expectRefusedBeforeAnyRequest(olderLayoutCall(account, "1", {"Timbrar"}), account, c.message,
                                          "tvInvoices WHERE InvoiceID=1");
        }
    }
    ::unsetenv("SELLARO_DATA_DIR");
}

// The newer layout's refusals before any request: its sales whose figures do not add up, its
// issuer's key of another certificate, a NUL in its line's description.
TEST_F(SaleFiguresDriver, WhatTheNewerLayoutCannotSendAsItStandsIsRefusedBeforeAnyRequest) {
    const std::string lines = newerLine(1, 1, "1", "100", "100");
    std::string hundredsOfLines;
    for (int i = 1; i <= 200; ++i) hundredsOfLines += newerLine(1, i, "1", "10.03", "10.03");
    struct Case {
        const char* why;
        std::string key;  // the issuer's key file; "" its own
        std::string sql;
        std::string message;
        bool seal;
    };
    const Case cases[] = {
        {"figures that do not add up", "",
         newerSale(1, "MXN", "1", "100", "120", "(CIENTO VEINTE PESOS 00/100 M.N.)", lines),
         "Los importes del documento no cuadran: su total es 120.00, pero su subtotal 100.00 más impuestos "
         "trasladados (16.00) menos impuestos retenidos (0.00) da 116.00",
         false},
        {"200 lines whose figures are off by 1.50", "",
         newerSale(1, "MXN", "1", "2006", "2327.50", "(DOS MIL TRESCIENTOS VEINTISIETE PESOS 50/100 M.N.)",
                   hundredsOfLines),
         "Los importes del documento no cuadran: su total es 2327.50, pero su subtotal 2006.00 más impuestos "
         "trasladados (320.00) menos impuestos retenidos (0.00) da 2326.00",
         false},
        {"a key of another certificate", crypto_test::credentials().otherKeyDer.string(),
         newerSale(1, "MXN", "1", "100", "116", "(CIENTO DIECISEIS PESOS 00/100 M.N.)", lines),
         "La llave privada '" + crypto_test::credentials().otherKeyDer.string() +
             "' no corresponde al certificado de sello digital",
         true},
        {"a NUL in a line's description", "",
         newerSale(1, "MXN", "1", "100", "116", "(CIENTO DIECISEIS PESOS 00/100 M.N.)", lines) +
             "UPDATE docDocumentItem SET Description='Tor' || char(0) || 'nillo de acero' WHERE DocumentID=1;",
         "El campo ConceptoDescription de la partida 1 tiene un carácter que el CFDI no admite (0x00)", false},
    };
    for (const char* account : {SfAccount, StampOnlyAccount, FullServiceAccount}) {
        for (const Case& c : cases) {
            if (c.seal && account == FullServiceAccount) continue;
            SCOPED_TRACE(std::string(account) + ": " + c.why);
            SetUp();
            createDatabase("QN", newerLayoutBase(account, c.key) + c.sql);
            expectRefusedBeforeAnyRequest(newerLayoutCall(account, "1"), account, c.message,
                                          "docDocument WHERE DocumentID=1");
        }
    }
}

// A later call, outside any run (it fetches no account), finds the files the stamping run wrote,
// whichever PAC stamped the document and in either layout (the newer one with the issuer view
// keyed by the organisation, as the demonstration seed has it): the run names them by the
// issuer's RFC, as every later call does, never by the RFC of the stamp-only account.
// AbrirDocumento opens each of them and EnviarCFDPorMail attaches them as the run wrote them,
// asking no PAC for anything.
TEST_F(SaleFiguresDriver, LaterCallsFindTheFilesTheirStampingRunWrote) {
    const stdfs::path log = folder() / "opened.log";
    const stdfs::path opener = folder() / "record-opened.sh";
    std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" << log.string() << "'\n";
    stdfs::permissions(opener, stdfs::perms::owner_all);
    const stdfs::path drafts = folder() / "drafts";
    ::setenv("ADDIN_MAIL_DISPLAYFOLDER", drafts.c_str(), 1);
    for (const std::string layout : {"ZVK9", "QN"}) {
        for (const char* account : {SfAccount, StampOnlyAccount, FullServiceAccount}) {
            SCOPED_TRACE(layout + ", account " + account);
            SetUp();
            const bool newer = layout == "QN";
            if (newer)
                createDatabase(layout, newerLayoutBase(account) +
                                           newerSale(1, "MXN", "1", "100", "116", "(CIENTO DIECISEIS PESOS 00/100 M.N.)",
                                                     newerLine(1, 1, "1", "100", "100")) +
                                           "UPDATE orgBusinessEntity SET Email='cliente@example.test';");
            else
                createDatabase(layout, olderLayoutBase(account) + invoice(1, "NULL"));
            const auto call = [&](const std::vector<std::string>& words) {
                return newer ? newerLayoutCall(account, "1", words) : olderLayoutCall(account, "1", words);
            };
            const auto stamped = call({"Timbrar"});
            ASSERT_NE(stamped.out.find("Documentos timbrados: 1"), std::string::npos) << stamped.out;

            const std::string number =
                cell(newer ? "SELECT Folio FROM docDocument WHERE DocumentID=1"
                           : "SELECT InvoiceNumber FROM tvInvoices WHERE InvoiceID=1").textOr("");
            std::map<std::string, std::string> written;  // by extension
            std::string listing;
            for (const auto& entry : stdfs::directory_iterator(documents_)) {
                listing += entry.path().filename().string() + " ";
                EXPECT_NE(entry.path().filename().string().rfind(StampOnlyRfc, 0), 0u) << entry.path();
            }
            for (const char* extension : {"XML", "HTML", "PDF"}) {
                const stdfs::path file = newer ? newerFile(number, extension) : documentFile(number, extension);
                if (stdfs::is_regular_file(file)) written[extension] = readText(file);
            }
            ASSERT_TRUE(written.count("XML")) << listing;
            const std::size_t requests = sf_->requests().size() + mySuite_->requests().size();
            const auto path = [&](const std::string& extension) {
                return (newer ? newerFile(number, extension) : documentFile(number, extension)).string();
            };

            ::setenv("ADDIN_OPENER", opener.c_str(), 1);
            for (const auto& [extension, text] : written) {
                stdfs::remove(log);
                const auto opened = call({"AbrirDocumento", extension});
                EXPECT_EQ(opened.status, 0) << opened.out;
                EXPECT_EQ(opened.out.find("MSGBOX"), std::string::npos) << opened.out;
                EXPECT_EQ(readText(log), path(extension) + "\n") << opened.out;
            }
            // The mail goes out with all three files. Without a print template here, a run through a
            // PAC that returns no printed form leaves none: one printed earlier stands in for it.
            for (const char* extension : {"HTML", "PDF"})
                if (!written.count(extension))
                    std::ofstream(path(extension)) << (written[extension] = std::string("printed ") + extension);
            stdfs::remove(log);
            stdfs::remove_all(drafts);
            const auto mailed = call({"EnviarCFDPorMail"});
            ::setenv("ADDIN_OPENER", "true", 1);
            EXPECT_EQ(mailed.status, 0) << mailed.out;
            std::string draft = readText(log);
            if (!draft.empty()) draft = readText(draft.substr(0, draft.find('\n')));
            for (const auto& [extension, text] : written) {
                EXPECT_EQ(mailed.out.find("'" + path(extension) + "' no se"), std::string::npos) << mailed.out;
                EXPECT_NE(draft.find("filename=\"" + stdfs::path(path(extension)).filename().string() + "\""),
                          std::string::npos)
                    << extension << " not attached: " << mailed.out;
                EXPECT_EQ(readText(path(extension)), text) << "the run's own " << extension;
            }
            EXPECT_EQ(sf_->requests().size() + mySuite_->requests().size(), requests) << "no PAC asked again";
        }
    }
    ::unsetenv("ADDIN_MAIL_DISPLAYFOLDER");
}

// The CFD road's printed form of a document the CFDI component stamped reads its values and
// leaves every stamp column of it as the CFDI component wrote it, byte for byte.
TEST_F(SaleFiguresDriver, ThePrintedFormOfTheCfdRoadLeavesACfdisStampAlone) {
    createDatabase("ZVK9", olderLayoutBase(SfAccount) + invoice(1, "NULL") +
                               "INSERT INTO engModules (ModuleID, ModuleName) VALUES (6, 'Facturas');");
    ASSERT_NE(olderLayoutCall(SfAccount, "1", {"Timbrar"}).out.find("Documentos timbrados: 1"), std::string::npos);
    const std::string columns = "hex(CFDSello) || '|' || hex(CFDCadenaOriginal) || '|' || hex(CFDCertificado) || '|' || "
                                "ifnull(hex(CFDAprobacion), 'NULL')";
    const std::string stamp = cell("SELECT " + columns + " FROM tvInvoicesCFD WHERE InvoiceID=1").textOr("");
    ASSERT_FALSE(stamp.empty());

    const stdfs::path orrick = folder() / "orrick";
    stdfs::create_directories(orrick);
    stdfs::copy_file(fixture("tests/fixtures/cfd_files/CFDFactura.htm"), orrick / "CFDFactura.htm",
                     stdfs::copy_options::overwrite_existing);
    ::setenv("ORRICK_DATA_DIR", orrick.c_str(), 1);
    const auto printed = driver_support::run({"--db", database_, "--set", "ModuleID=6", "--set", "AllIDs=1", "--press",
                                              "frmCFDInvoice.cmdPreview", "Orrick.clsMain", "CreateCFDHTML"});
    ::unsetenv("ORRICK_DATA_DIR");
    EXPECT_EQ(printed.status, 0) << printed.out;
    EXPECT_EQ(printed.out.find("MSGBOX"), std::string::npos) << printed.out;
    EXPECT_EQ(cell("SELECT " + columns + " FROM tvInvoicesCFD WHERE InvoiceID=1").textOr(""), stamp);
}

// A documents folder written without its final separator is still the folder the files go into.
TEST_F(SaleFiguresDriver, TheDocumentsFolderWithoutItsFinalSeparatorHoldsTheFiles) {
    createDatabase("ZVK9", olderLayoutBase(SfAccount) + invoice(1, "NULL") +
                               "UPDATE engParameters SET \"Value\"=" + quoted(documents_.string()) +
                               " WHERE \"Key\"='CFDDocumentsPath';");
    const auto run = olderLayoutCall(SfAccount, "1", {"Timbrar"});
    EXPECT_NE(run.out.find("Documentos timbrados: 1"), std::string::npos) << run.out;
    EXPECT_TRUE(stdfs::is_regular_file(documentFile("1", "XML"))) << run.out;
    for (const auto& entry : stdfs::directory_iterator(documents_.parent_path()))
        EXPECT_NE(entry.path().filename().string().rfind(documents_.filename().string() + "AAA", 0), 0u)
            << "a file beside the folder: " << entry.path();
}

}  // namespace
}  // namespace stampingdriver
