#include <gtest/gtest.h>

#include <string>

#include "cfdi/stamped_cfdi_form.h"
#include "platform/automation/error.h"

namespace {

// A stamped CFDI as the PACs give it back: its figures, the taxes of the CFDI and of its stamp
// complement's neighbour, and the stamp.
const std::string StampedCfdi =
    R"(<?xml version="1.0" encoding="UTF-8"?>)"
    R"(<cfdi:Comprobante xmlns:cfdi="http://www.sat.gob.mx/cfd/3" version="3.2" serie="A" folio="7" )"
    R"(fecha="2026-12-14T10:00:00" sello="U0VMTE8=" noCertificado="20001000000200000192" subTotal="3000" )"
    R"(total="3480.00" Moneda="MXN" tipoDeComprobante="ingreso" formaDePago="Pago en una sola exhibición" )"
    R"(metodoDePago="Transferencia" LugarExpedicion="Guadalajara, Jalisco">)"
    R"(<cfdi:Emisor rfc="AAA010101AAA" nombre="Empresa Demo SA de CV"/>)"
    R"(<cfdi:Receptor rfc="BBB020202BB2" nombre="Tornillos &amp; Tuercas"/>)"
    R"(<cfdi:Conceptos><cfdi:Concepto cantidad="2" unidad="PIEZA" descripcion="Tornillo &lt;grande&gt;" )"
    R"(valorUnitario="1500" importe="3000"/></cfdi:Conceptos>)"
    R"(<cfdi:Impuestos totalImpuestosTrasladados="480"><cfdi:Traslados>)"
    R"(<cfdi:Traslado impuesto="IVA" tasa="16.00" importe="480"/></cfdi:Traslados></cfdi:Impuestos>)"
    R"(<cfdi:Complemento><tfd:TimbreFiscalDigital xmlns:tfd="http://www.sat.gob.mx/TimbreFiscalDigital" )"
    R"(version="1.0" UUID="5A0C1E0E-3F42-4D7A-9C5B-0123456789AB" FechaTimbrado="2026-12-14T10:00:05" )"
    R"(selloCFD="U0VMTE8=" noCertificadoSAT="00001000000102345678" selloSAT="c2VsbG9TQVQ="/>)"
    R"(</cfdi:Complemento></cfdi:Comprobante>)";

TEST(StampedCfdiForm, ThePageShowsTheCfdisOwnFiguresAndStamp) {
    const std::string page = cfdi::stampedCfdiPage(StampedCfdi);
    for (const char* shown : {"Comprobante fiscal digital A7", "Emisor: Empresa Demo SA de CV - RFC AAA010101AAA",
                              "Receptor: Tornillos &amp; Tuercas - RFC BBB020202BB2", "Tornillo &lt;grande&gt;",
                              "<td>1,500.00</td><td>3,000.00</td>", "Subtotal: 3,000.00", "Traslado IVA 16.00 %: 480.00",
                              "Total: 3,480.00 MXN", "Folio fiscal (UUID): 5A0C1E0E-3F42-4D7A-9C5B-0123456789AB",
                              "Certificado del SAT: 00001000000102345678", "Sello del SAT: c2VsbG9TQVQ="})
        EXPECT_NE(page.find(shown), std::string::npos) << shown << "\n" << page;
    // A figure the CFDI does not carry is not shown at all.
    EXPECT_EQ(page.find("Descuento"), std::string::npos) << page;
}

TEST(StampedCfdiForm, ATextThatIsNotACfdiIsRefused) {
    for (const char* text : {"", "<cfdi:Comprobante", "<Factura total=\"1\"/>"})
        EXPECT_THROW(cfdi::stampedCfdiPage(text), automation::AutomationError) << text;
}

}  // namespace
