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
