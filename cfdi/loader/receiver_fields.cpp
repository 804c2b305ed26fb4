// The receiver, the totals the host computed and the form of payment.

#include "cfdi/loader/conversions.h"
#include "cfdi/loader/load_state.h"
#include "core/data_access.h"

namespace cfdi::loader {

void setReceiverAndTotals(const LoadState& state, Document& d) {
    const db::Recordset& h = *state.header;
    d.CdgPaisReceptor = text(h, "CdgPaisReceptor");
    d.RFCReceptor = cleanTaxId(text(h, "RFCReceptor"));
    d.NombreReceptor = text(h, "NombreReceptor");
    d.MostrarDireccionEntrega = smallNumber(h, "MostrarDireccionEntrega");
    d.ReceptorDomicilioFiscalCalle = text(h, "ReceptorDomicilioFiscalCalle");
    d.ReceptorDomicilioFiscalNumeroExterior = text(h, "ReceptorDomicilioFiscalNumeroExterior");
    d.ReceptorDomicilioFiscalNumeroInterior = text(h, "ReceptorDomicilioFiscalNumeroInterior");
    d.ReceptorDomicilioFiscalColonia = text(h, "ReceptorDomicilioFiscalColonia");
    d.ReceptorDomicilioFiscalMunicipio = text(h, "ReceptorDomicilioFiscalMunicipio");
    d.ReceptorDomicilioFiscalEstado = text(h, "ReceptorDomicilioFiscalEstado");
    d.ReceptorDomicilioFiscalPais = textOr(h, "ReceptorDomicilioFiscalPais", "MEXICO");
    d.ReceptorDomicilioFiscalCodigoPostal = text(h, "ReceptorDomicilioFiscalCodigoPostal");
    if (core::recordsetHasField("ReceptorDomicilioFiscalLocalidad", &h))
        d.ReceptorDomicilioFiscalLocalidad = text(h, "ReceptorDomicilioFiscalLocalidad");
    d.TotalesMoneda = text(h, "TotalesMoneda");
    d.TotalesTipoDeCambioVenta = strictNumber(h, "TotalesTipoDeCambioVenta");
    d.TotalesSubTotal = strictNumber(h, "TotalesSubTotal");
    d.TotalesTotal = strictNumber(h, "TotalesTotal");
    d.TotalesTotalEnLetra = text(h, "TotalesTotalEnLetra");
    d.TotalesTotalEnLetraWalmart = text(h, "TotalesTotalEnLetraWalmart");

    // A Null partialities flag compares as "not 0": the instalment text is written, and reading
    // the flag itself then fails.
    const auto single = automation::looseEquals(h.value("FormOfPaymentPartialities"), automation::Variant(0));
    if (single.value_or(false)) {
        d.TotalesFormaDePago = "PAGO EN UNA SOLA EXHIBICION";
    } else {
        d.TotalesFormaDePago = "PARCIALIDAD " + text(h, "FormOfPaymentPartialityNbr") + " DE " +
                               text(h, "FormOfPaymentPartialityTotal");
    }
    d.FormOfPaymentPartialities = truthValue(h, "FormOfPaymentPartialities");
    if (d.FormOfPaymentPartialities) {
        d.FormOfPaymentPartialityNbr = smallNumber(h, "FormOfPaymentPartialityNbr");
        d.FormOfPaymentPartialityTotal = smallNumber(h, "FormOfPaymentPartialityTotal");
    }
}

}  // namespace cfdi::loader
