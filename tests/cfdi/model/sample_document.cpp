#include "tests/cfdi/model/sample_document.h"

namespace modeltest {

using automation::Variant;

std::filesystem::path cfdiFixtures() { return std::filesystem::path(ADDIN_SOURCE_DIR) / "tests/fixtures/cfdi"; }

void fillSampleInvoice(cfdi::model::Document& d) {
    d.DocumentID = 2000045;
    d.DocumentCFDID = 812;
    d.DocumentTypeID = 5;
    d.TipoDeComprobante = "FACTURA";
    d.TipoDeComprobanteSAT = "ingreso";
    d.Serial = "A";
    d.NumeroInterno = "812";
    d.FechaExpedicion = "2014-03-04T15:05:09";
    d.LugarExpedicion = "Guadalajara, Jalisco";
    d.NumCtaPago = "No Identificado";
    d.noCertificado = "20001000000200001428";
    d.RFCEmisor = "AAA010101AAA";
    d.RazonSocialEmisor = "Muñoz y Asociados";
    d.EmisorDomicilioFiscalCalle = "Av. Juárez";
    d.EmisorDomicilioFiscalNumeroExterior = "100";
    d.EmisorDomicilioFiscalColonia = "Centro";
    d.EmisorDomicilioFiscalMunicipio = "Guadalajara";
    d.EmisorDomicilioFiscalEstado = "Jalisco";
    d.EmisorDomicilioFiscalPais = "MEXICO";
    d.EmisorDomicilioFiscalCodigoPostal = "44100";
    d.EmisorRegimenFiscal = "Régimen General de Ley";
    d.CdgPaisReceptor = "MX";
    d.RFCReceptor = "BBB020202BB2";
    d.NombreReceptor = "Distribuidora Pingüino";
    d.ReceptorDomicilioFiscalCalle = "Calle  Ángel   Flores";
    d.ReceptorDomicilioFiscalNumeroExterior = "7";
    d.ReceptorDomicilioFiscalColonia = "Americana";
    d.ReceptorDomicilioFiscalMunicipio = "Zapopan";
    d.ReceptorDomicilioFiscalEstado = "Jalisco";
    d.ReceptorDomicilioFiscalPais = "MEXICO";
    d.ReceptorDomicilioFiscalCodigoPostal = "45000";
    d.TotalesMoneda = "MXN";
    d.TotalesTipoDeCambioVenta = 1;
    d.TotalesSubTotal = 1000;
    d.TotalesDescuentoMonto = 50;
    d.TotalesSubTotalBruto = 1050;
    d.TotalesImpuestoIVABase16 = 1000;
    d.TotalesImpuestoIVAMonto16 = 160;
    d.TotalIVATrasladado = 160;
    d.TotalTrasladosFederales = 160;
    d.TotalesTotal = 1160;
    d.TotalesTotalEnLetra = "UN MIL CIENTO SESENTA PESOS 00/100 M.N.";
    d.TotalesFormaDePago = "PAGO EN UNA SOLA EXHIBICION";
    d.ComprobanteExMetodoDePago = "Transferencia electrónica";
    d.ComprobanteExTerminosDePago = "30 días";
    d.Sucursal = "BODEGA";

    auto first = d.documentItems()->add("ID501");
    first->ConceptoCantidad = 2;
    first->ConceptoUnidadDeMedida = "PIEZA";
    first->ConceptoCodigo = "P-01";
    first->ConceptoDescription = "Tornillo de acero";
    first->ConceptoValorUnitario = 250;
    first->ConceptoImporte = 500;
    first->ConceptoExImpuestoTasa = 16;
    first->ConceptoExImpuestoMonto = 80;
    auto second = d.documentItems()->add("ID502");
    second->ConceptoCantidad = 1;
    second->ConceptoUnidadDeMedida = "SERVICIO";
    second->ConceptoCodigo = "S-9";
    second->ConceptoDescription = "Instalación & ajuste <urgente>";
    second->ConceptoValorUnitario = 550;
    second->ConceptoImporte = 550;
    second->ConceptoExDescuentoMonto = 50;
    second->ConceptoExDescuentoTasa = 9.0909;
    second->ConceptoExImpuestoTasa = 16;
    second->ConceptoExImpuestoMonto = 80;
    second->ConceptoNumeroDePedimento = "10 47 3807 8003832";
    second->ConceptoFechaDePedimento = "2014-02-28";
    second->ConceptoNombreDeAduana = "Manzanillo";

    auto discount = d.documentDiscounts()->add("IDNew1");
    discount->TotalDescuentoServicio = "Pronto pago";
    discount->TotalDescuentoBase = 1050;
    discount->TotalDescuentoTasa = 4.7619;
    discount->TotalDescuentoMonto = 50;

    auto account = d.bankAccounts()->add("ID3");
    account->AccountID = 3;
    account->BankName = "Banco del Bajío";
    account->Titular = "Sin Titular";
    account->AccountNumber = "0123456789";
    account->CLABE = "030320000123456789";
    account->AgreementNumber = "Sin convenio";
    account->CustomerReference = "Sin referencia";
}

}  // namespace modeltest
