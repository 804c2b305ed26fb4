// Whether a stamp request's text recorded earlier is the sale the host holds now: parties and
// figures read by their meaning, so that the full service's native invoice and a CFDI of the same
// sale are the same sale, and nothing but the parties and figures makes two texts different sales.

#include <gtest/gtest.h>

#include <string>

#include "cfdi/pac/earlier_request.h"

namespace mysuitetest {
namespace {

// A native invoice of the full service, as its template writes it.
std::string native(const std::string& price = "100", const std::string& receiver = "BBB020202BB2",
                   const std::string& number = "5001") {
    return "<FacturaInterna Version=\"1.0\" Serie=\"A\" NumeroInterno=\"" + number +
           "\" FechaExpedicion=\"2026-12-14T10:00:00\"><Emisor RFC=\"AAA010101AAA\" Nombre=\"Empresa Demo\"/>"
           "<Receptor RFC=\"" + receiver + "\" Nombre=\"Cliente Uno\"/>"
           "<Totales Moneda=\"MXN\" TipoDeCambio=\"1\"><SubTotalBruto>100.00</SubTotalBruto><Descuento>0.00</Descuento>"
           "<SubTotal>" + price + "</SubTotal><Traslado Impuesto=\"IVA\" Tasa=\"16\">16.00</Traslado>"
           "<Total>116.00</Total></Totales><Conceptos><Concepto Cantidad=\"1\" Unidad=\"PIEZA\">"
           "<Descripcion>Tornillo</Descripcion><ValorUnitario>" + price + "</ValorUnitario><Importe>" + price +
           "</Importe><Impuesto Impuesto=\"IVA\" Tasa=\"16\">16</Impuesto></Concepto></Conceptos></FacturaInterna>";
}

// A CFDI of the same sale, sealed at another time.
std::string cfdi(const std::string& fecha = "2026-12-14T10:00:00", const std::string& seal = "c2VsbG8=") {
    return "<cfdi:Comprobante xmlns:cfdi=\"http://www.sat.gob.mx/cfd/3\" version=\"3.2\" fecha=\"" + fecha +
           "\" sello=\"" + seal + "\" subTotal=\"100.00\" total=\"116.00\" Moneda=\"MXN\">"
           "<cfdi:Emisor rfc=\"AAA010101AAA\" nombre=\"Empresa Demo\"/><cfdi:Receptor rfc=\"BBB020202BB2\" "
           "nombre=\"Cliente Uno\"/><cfdi:Conceptos><cfdi:Concepto cantidad=\"1.000\" unidad=\"PIEZA\" "
           "descripcion=\"Tornillo\" valorUnitario=\"100.00\" importe=\"100.00\"/></cfdi:Conceptos>"
           "<cfdi:Impuestos totalImpuestosTrasladados=\"16.00\"><cfdi:Traslados><cfdi:Traslado impuesto=\"IVA\" "
           "tasa=\"16.00\" importe=\"16.00\"/></cfdi:Traslados></cfdi:Impuestos></cfdi:Comprobante>";
}

// The same sale with discounts and local taxes in both forms: the native invoice's subtotals
// before and after the discounts, its local tax among its taxes; the CFDI's subtotal before the
// discounts with the discount apart, its local tax in the local-taxes complement.
struct Figures {
    std::string gross = "100.00", discount = "10.00", net = "90.00", vat = "14.40", local = "", total = "104.40";
    std::string price = "100.00";
};

std::string nativeOf(const Figures& f) {
    const std::string localTax =
        f.local.empty() ? "" : "<Traslado Impuesto=\"LOCAL\" Tasa=\"3\">" + f.local + "</Traslado>";
    return "<FacturaInterna Version=\"1.0\" Serie=\"A\" NumeroInterno=\"5001\" FechaExpedicion=\"2026-12-14T10:00:00\">"
           "<Emisor RFC=\"AAA010101AAA\" Nombre=\"Empresa Demo\"/><Receptor RFC=\"BBB020202BB2\" Nombre=\"Cliente Uno\"/>"
           "<Totales Moneda=\"MXN\" TipoDeCambio=\"1\"><SubTotalBruto>" + f.gross + "</SubTotalBruto><Descuento>" +
           f.discount + "</Descuento><SubTotal>" + f.net + "</SubTotal><Traslado Impuesto=\"IVA\" Tasa=\"16\">" + f.vat +
           "</Traslado>" + localTax + "<Total>" + f.total + "</Total></Totales>"
           "<Descuentos><Descuento><Servicio>Pronto pago</Servicio><Base>100.00</Base><Tasa>10.00</Tasa><Monto>" +
           f.discount + "</Monto></Descuento></Descuentos><Conceptos><Concepto Cantidad=\"1\" Unidad=\"PIEZA\">"
           "<Descripcion>Tornillo</Descripcion><ValorUnitario>" + f.price + "</ValorUnitario><Importe>" + f.price +
           "</Importe><Descuento Tasa=\"10\">" + f.discount + "</Descuento><Impuesto Impuesto=\"IVA\" Tasa=\"16\">" +
           f.vat + "</Impuesto></Concepto></Conceptos></FacturaInterna>";
}

std::string cfdiOf(const Figures& f) {
    const std::string complement =
        f.local.empty() ? ""
                        : "<cfdi:Complemento><implocal:ImpuestosLocales xmlns:implocal=\"http://www.sat.gob.mx/implocal\" "
                          "version=\"1.0\" TotaldeRetenciones=\"0.00\" TotaldeTraslados=\"" + f.local +
                              "\"><implocal:TrasladosLocales ImpLocTrasladado=\"IMPUESTO LOCAL\" TasadeTraslado=\"3.00\" "
                              "Importe=\"" + f.local + "\"/></implocal:ImpuestosLocales></cfdi:Complemento>";
    return "<cfdi:Comprobante xmlns:cfdi=\"http://www.sat.gob.mx/cfd/3\" version=\"3.2\" fecha=\"2026-12-14T11:00:00\" "
           "sello=\"c2VsbG8=\" subTotal=\"" + f.gross + "\" descuento=\"" + f.discount + "\" total=\"" + f.total +
           "\" Moneda=\"MXN\"><cfdi:Emisor rfc=\"AAA010101AAA\" nombre=\"Empresa Demo\"/><cfdi:Receptor "
           "rfc=\"BBB020202BB2\" nombre=\"Cliente Uno\"/><cfdi:Conceptos><cfdi:Concepto cantidad=\"1.000\" "
           "unidad=\"PIEZA\" descripcion=\"Tornillo\" valorUnitario=\"" + f.price + "\" importe=\"" + f.price +
           "\"/></cfdi:Conceptos><cfdi:Impuestos totalImpuestosTrasladados=\"" + f.vat + "\"><cfdi:Traslados>"
           "<cfdi:Traslado impuesto=\"IVA\" tasa=\"16.00\" importe=\"" + f.vat + "\"/></cfdi:Traslados></cfdi:Impuestos>" +
           complement + "</cfdi:Comprobante>";
}

TEST(SameSale, DiscountsAndLocalTaxesAreComparedFigureByFigureAcrossBothForms) {
    const Figures discounted;  // 10 % off a line of 100
    Figures withLocalTax;      // and 3 % of local tax on the 90
    withLocalTax.local = "2.70";
    withLocalTax.total = "107.10";
    Figures moreDiscount = discounted;  // the clerk gave 20 % instead
    moreDiscount.discount = "20.00";
    moreDiscount.net = "80.00";
    moreDiscount.vat = "12.80";
    moreDiscount.total = "92.80";
    Figures otherLocal = withLocalTax;  // the local tax at 4 %: another amount and total
    otherLocal.local = "3.60";
    otherLocal.total = "108.00";
    Figures noDiscount;  // the same 90, sold without a discount
    noDiscount.gross = "90.00";
    noDiscount.discount = "0";
    noDiscount.price = "90.00";
    struct Case {
        const char* why;
        std::string recorded, current;
        bool same;
    };
    const Case cases[] = {
        {"a discounted sale: native invoice and CFDI", nativeOf(discounted), cfdiOf(discounted), true},
        {"a discounted sale: CFDI and native invoice", cfdiOf(discounted), nativeOf(discounted), true},
        {"a discounted sale with a local tax: native invoice and CFDI", nativeOf(withLocalTax), cfdiOf(withLocalTax), true},
        {"a discounted sale with a local tax: the native invoice again", nativeOf(withLocalTax), nativeOf(withLocalTax),
         true},
        {"a discounted sale with a local tax: the CFDI again", cfdiOf(withLocalTax), cfdiOf(withLocalTax), true},
        {"the discount edited", nativeOf(discounted), cfdiOf(moreDiscount), false},
        {"the discount edited, native both", nativeOf(discounted), nativeOf(moreDiscount), false},
        {"the local tax edited", nativeOf(withLocalTax), cfdiOf(otherLocal), false},
        {"the local tax left out", nativeOf(withLocalTax), cfdiOf(discounted), false},
        {"the same net subtotal without the discount", nativeOf(discounted), cfdiOf(noDiscount), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(cfdi::pac::sameSale(c.recorded, c.current), c.same);
    }
}

// A sale whose header is kept to four decimals (40.6354 + VAT 6.5017 = 47.1371): its CFDI and
// its native invoice carry the VAT to four decimals; a native invoice an earlier version recorded
// carries it to the cent, and is the same sale all the same. A VAT of other figures is another
// sale, at either precision.
TEST(SameSale, TaxesAreComparedAtThePrecisionOfTheCoarserText) {
    Figures fourDecimals;
    fourDecimals.gross = fourDecimals.net = fourDecimals.price = "40.6354";
    fourDecimals.discount = "0";
    fourDecimals.vat = "6.5017";
    fourDecimals.total = "47.1371";
    Figures toTheCent = fourDecimals;  // the native invoice as an earlier version wrote it
    toTheCent.vat = "6.50";
    Figures otherVat = fourDecimals;
    otherVat.vat = "6.5049";
    Figures otherCent = fourDecimals;
    otherCent.vat = "6.5117";
    struct Case {
        const char* why;
        std::string recorded, current;
        bool same;
    };
    const Case cases[] = {
        {"the native invoice and the CFDI, four decimals both", nativeOf(fourDecimals), cfdiOf(fourDecimals), true},
        {"an earlier native invoice to the cent and the CFDI", nativeOf(toTheCent), cfdiOf(fourDecimals), true},
        {"an earlier native invoice to the cent and the native invoice", nativeOf(toTheCent), nativeOf(fourDecimals),
         true},
        {"another VAT to four decimals", nativeOf(fourDecimals), cfdiOf(otherVat), false},
        {"another VAT to the cent", nativeOf(toTheCent), cfdiOf(otherCent), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(cfdi::pac::sameSale(c.recorded, c.current), c.same);
    }
}

TEST(SameSale, OnlyThePartiesAndFiguresTell) {
    struct Case {
        const char* why;
        std::string recorded, current;
        bool same;
    };
    const Case cases[] = {
        {"the native invoice built again, another internal number", native(), native("100", "BBB020202BB2", "5002"),
         true},
        {"the native invoice and the CFDI of the same sale", native(), cfdi(), true},
        {"a CFDI sealed again at another time", cfdi(), cfdi("2026-12-15T09:00:00", "b3RybyBzZWxsbw=="), true},
        {"a price edited", native(), native("2600"), false},
        {"the native invoice of an edited sale and the CFDI of the sale as it was", native("2600"), cfdi(), false},
        {"another receiver", native(), native("100", "CCC030303CC3"), false},
        {"a text that cannot be read", "<FacturaInterna", native(), false},
        {"a text without a sale", "<Otro/>", "<Otro/>", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(cfdi::pac::sameSale(c.recorded, c.current), c.same);
    }
}

}  // namespace
}  // namespace mysuitetest
