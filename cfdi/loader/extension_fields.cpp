// The commercial extension and addenda fields, and the document discounts of an invoice in
// the cascading-discount mode.

#include "cfdi/loader/conversions.h"
#include "cfdi/loader/load_state.h"
#include "cfdi/model/collections.h"
#include "core/data_access.h"

namespace cfdi::loader {

namespace {

void setOptional(const db::Recordset& h, std::string_view column, std::string& field) {
    if (core::recordsetHasField(column, &h)) field = text(h, column);
}

}  // namespace

void setExtensionFields(const LoadState& state, Document& d) {
    const db::Recordset& h = *state.header;
    const db::Recordset& issuer = *state.issuer;
    d.ComprobanteExTextoDeCabecera = text(h, "ComprobanteExTextoDeCabecera");
    d.Sucursal = textOr(h, "Sucursal", "BODEGA");
    d.ComprobanteExVendedor = text(h, "ComprobanteExVendedor");
    d.ComprobanteExNumeroOrdenDeVenta = text(h, "ComprobanteExNumeroOrdenDeVenta");
    d.ComprobanteExTerminosDePago = text(h, "ComprobanteExTerminosDePago");
    d.ComprobanteExTextoDePie = text(h, "ComprobanteExTextoDePie");
    d.ComprobanteExEmailContacto1 = text(issuer, "ComprobanteExEmailContacto1");
    d.ComprobanteExContactoDeCobranzaNombre = text(h, "ComprobanteExContactoDeCobranzaNombre");
    d.ComprobanteExContactoDeCobranzaEmail = text(h, "ComprobanteExContactoDeCobranzaEmail");
    d.ComprobanteExMetodoDePago = textOr(h, "MetodoDePago", "No Identificado");
    d.ComprobanteExSenderID = text(h, "ComprobanteExSenderID");
    d.ComprobanteExReceiverID = text(h, "ComprobanteExReceiverID");
    d.ComprobanteExFechaOrdenDeCompra = text(h, "ComprobanteExFechaOrdenDeCompra");
    d.ComprobanteExDivision = text(h, "ComprobanteExDivision");
    if (state.typeWord == "FACTURA") d.ComprobanteExNumeroDeProveedor = text(h, "ComprobanteExNumeroDeProveedor");
    d.ComprobanteExNumeroOrdenDeCompra = text(h, "ComprobanteExNumeroOrdenDeCompra");
    d.ComprobanteExLugarDeEntregaEntradaNumero = text(h, "ComprobanteExLugarDeEntregaEntradaNumero");
    d.ComprobanteExLugarDeEntregaRemisionNumero = text(h, "ComprobanteExLugarDeEntregaRemisionNumero");
    d.ComprobanteExEmailCobranza = text(h, "ComprobanteExEmailCobranza");
    d.GLNExpedicion = text(issuer, "GLNExpedicion");
    d.ComprobanteExDatosDeEmbarqueLugarNombre = text(h, "ComprobanteExDatosDeEmbarqueLugarNombre");
    d.GLNPrincipal = text(h, "GLNPrincipal");
    d.GLNEntrega = text(h, "GLNEntrega");
    d.ComprobanteExSubAddenda1 = text(h, "ComprobanteExSubAddenda1");
    d.ComprobanteExDatosDeEmbarqueLugarCodigo = text(h, "ComprobanteExDatosDeEmbarqueLugarCodigo");
    d.ComprobanteExDatosDeEmbarqueLugarCodigo2 = text(h, "ComprobanteExDatosDeEmbarqueLugarCodigo2");
    d.ComprobanteExDatosDeEmbarqueRemisionNumero = text(h, "ComprobanteExDatosDeEmbarqueRemisionNumero");
    d.ComprobanteExDatosDeEmbarqueRemisionFecha = text(h, "ComprobanteExDatosDeEmbarqueRemisionFecha");
    d.ComprobanteExDatosDeEmbarqueCita = text(h, "ComprobanteExDatosDeEmbarqueCita");
    d.ComprobanteExDatosDeEmbarqueFechaDeEntrega = text(h, "ComprobanteExDatosDeEmbarqueFechaDeEntrega");
    d.ComprobanteExSorianaTipoBulto = text(h, "ComprobanteExSorianaTipoBulto");
    d.ComprobanteExSorianaCantidadBultos = text(h, "ComprobanteExSorianaCantidadBultos");
    d.ComprobanteExDomicilioEmbarqueCalle = text(h, "ComprobanteExDomicilioEmbarqueCalle");
    d.ComprobanteExDomicilioEmbarqueNumeroExterior = text(h, "ComprobanteExDomicilioEmbarqueNumeroExterior");
    d.ComprobanteExDomicilioEmbarqueNumeroInterior = text(h, "ComprobanteExDomicilioEmbarqueNumeroInterior");
    d.ComprobanteExDomicilioEmbarqueColonia = text(h, "ComprobanteExDomicilioEmbarqueColonia");
    d.ComprobanteExDomicilioEmbarqueMunicipio = text(h, "ComprobanteExDomicilioEmbarqueMunicipio");
    d.ComprobanteExDomicilioEmbarqueEstado = text(h, "ComprobanteExDomicilioEmbarqueEstado");
    d.ComprobanteExDomicilioEmbarquePais = text(h, "ComprobanteExDomicilioEmbarquePais");
    d.ComprobanteExDomicilioEmbarqueCodigoPostal = text(h, "ComprobanteExDomicilioEmbarqueCodigoPostal");
    setOptional(h, "AddendaContrareciboFecha", d.AddendaContrareciboFecha);
    setOptional(h, "AddendaContrareciboNumero", d.AddendaContrareciboNumero);
    setOptional(h, "AddendaNumeroDeDepartamento", d.AddendaNumeroDeDepartamento);
    setOptional(h, "AddendaDiasDePago", d.AddendaDiasDePago);
}

void readDocumentDiscounts(const LoadState& state, Document& d) {
    const std::int32_t hostId = longValue(*state.header, "DocumentID");
    auto rows = state.conn->openRecordset("SELECT * FROM " + state.discountView + " WHERE DocumentID = ?",
                                          db::CursorKind::ForwardOnly, db::LockKind::ReadOnly,
                                          {automation::Variant(hostId)});
    auto discounts = d.documentDiscounts();
    while (!rows->eof()) {
        auto discount = discounts->add("IDNew");
        discount->Cliente = d.Cliente;
        discount->TotalDescuentoServicio = strictText(*rows, "TotalDescuentoServicio");
        discount->TotalDescuentoBase = strictNumber(*rows, "TotalDescuentoBase");
        discount->TotalDescuentoTasa = strictNumber(*rows, "TotalDescuentoTasa");
        discount->TotalDescuentoMonto = strictNumber(*rows, "TotalDescuentoMonto");
        rows->moveNext();
    }
    rows->close();
}

}  // namespace cfdi::loader
