// The document's own checks before it is sent for stamping. The first rule that fails gives
// the message; a passing document gives "".

#include <algorithm>
#include <cctype>
#include <optional>
#include <string_view>

#include "cfdi/model/cfdi_figures.h"
#include "cfdi/model/document.h"
#include "cfdi/model/host_services.h"
#include "core/busy_host.h"
#include "core/component.h"
#include "core/fiscal_text.h"
#include "core/tax_ids.h"
#include "core/to_number.h"
#include "platform/automation/clerk_words.h"
#include "platform/automation/error.h"
#include "platform/ui/message_box.h"

namespace cfdi::model {

namespace {

bool isMexico(const std::string& country) { return country == "MEXICO"; }

bool blank(std::string_view text) { return text.find_first_not_of(' ') == std::string_view::npos; }

// A postal code reads as a number when, blanks around it aside, it is made of digits only.
bool readsAsNumber(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return false;
    const auto last = text.find_last_not_of(' ');
    const auto digits = text.substr(first, last - first + 1);
    return std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string issuerRules(const Document& d) {
    if (d.RFCEmisor.empty()) return "Tiene que especificar el RFC de esta empresa (Emisor)";
    if (d.EmisorDomicilioFiscalCalle.empty()) return "Esta empresa no tiene calle especificada";
    if (d.EmisorDomicilioFiscalNumeroExterior.empty()) return "Esta empresa no tiene número exterior";
    if (d.EmisorDomicilioFiscalColonia.empty()) return "Esta empresa no tiene colonia";
    if (d.EmisorDomicilioFiscalMunicipio.empty()) return "Esta empresa no tiene municipio";
    if (d.EmisorDomicilioFiscalEstado.empty()) return "Esta empresa no tiene estado";
    if (d.EmisorDomicilioFiscalCodigoPostal.empty()) return "Esta empresa no tiene código postal";
    if (isMexico(d.EmisorDomicilioFiscalPais) && !readsAsNumber(d.EmisorDomicilioFiscalCodigoPostal))
        return "El código postal de esta empresa tiene que ser numérico";
    if (d.EmisorRegimenFiscal.empty()) return "Tiene que especificar el régimen fiscal";
    if (blank(d.EmisorDomicilioFiscalPais)) return "Esta empresa no tiene país (pais)";
    return {};
}

std::string bankAccountRules(Document& d) {
    for (const auto& account : d.bankAccounts()->records()) {
        if (account->BankName.empty()) return "No puede tener cuentas bancarias sin nombre de banco";
        if (account->AccountNumber.empty()) return "No puede tener cuentas bancarias sin número de cuenta";
        if (account->CLABE.empty()) return "No puede tener cuentas bancarias sin CLABE interbancaria";
    }
    return {};
}

std::string instalmentRules(const Document& d) {
    if (!d.FormOfPaymentPartialities) return {};
    if (d.FormOfPaymentPartialityNbr == 0) return "La parcialidad tiene que ser > 0";
    if (d.FormOfPaymentPartialityTotal < 2) return "El número de parcialidades tiene que ser > 1";
    if (d.FormOfPaymentPartialityNbr > d.FormOfPaymentPartialityTotal)
        return "El número de parcialidad no puede ser superior al total de parcialidades";
    return {};
}

std::string receiverIdentityRules(const Document& d) {
    if (d.NombreReceptor.empty()) return "El cliente no tiene razón social";
    if (d.RFCReceptor.empty()) return "El cliente no tiene R.F.C.";
    if (!validRfc(d.RFCReceptor)) return "El R.F.C. del cliente no es válido";
    return {};
}

// Rule 19 and 20: the retail customer whose addenda the invoice will carry, which may become
// none after the user's consent; its own checks.
std::string addendaRules(const Document& d, std::string& customer) {
    customer = retailCustomer(d.RFCReceptor);
    if (!customer.empty() && core::toNumber(automation::Variant(d.ComprobanteExNumeroDeProveedor)) == 0) {
        const bool goOn = ui::messageBox("No se ha especificado el número de proveedor para '" + customer +
                                             "'. Si desea continuar el comprobante se mandara sin addenda. "
                                             "¿Desea continuar?",
                                         ui::Buttons::YesNo, ui::Icon::Question,
                                         core::componentName()) == ui::Answer::Yes;
        if (!goOn) return "El comprobante no se ha enviado para permitir la captura del número de proveedor en la ficha cliente";
        customer.clear();
    }
    if (customer == "WALMART") {
        if (d.GLNPrincipal.empty()) return "El cliente no tiene GLN";
        if (!core::validGln(d.GLNPrincipal))
            return "El GLN del cliente no es válido. Tiene que ser 13 caracteres númericos";
        if (!d.GLNExpedicion.empty() && !core::validGln(d.GLNExpedicion))
            return "El GLN de su empresa no es válido. Tiene que ser 13 caracteres númericos";
    } else if (customer == "FEMSA") {
        if (d.ComprobanteExEmailCobranza.empty())
            return "No se especifico el email de cobranza de esta compañia. Vaya a Herramientas/Información "
                   "compañia para especificarlo";
    }
    return {};
}

// The receiver's address. On an invoice a foreign receiver without neighbourhood gets "N/A".
std::string receiverAddressRules(Document& d, bool invoice) {
    if (d.ReceptorDomicilioFiscalCalle.empty()) return "El cliente no tiene calle";
    if (d.ReceptorDomicilioFiscalNumeroExterior.empty()) return "El cliente no tiene número exterior";
    if (d.ReceptorDomicilioFiscalColonia.empty()) {
        if (!invoice || isMexico(d.ReceptorDomicilioFiscalPais)) return "El cliente no tiene colonia";
        d.ReceptorDomicilioFiscalColonia = "N/A";
    }
    if (d.ReceptorDomicilioFiscalMunicipio.empty()) return "El cliente no tiene municipio";
    if (d.ReceptorDomicilioFiscalEstado.empty()) return "El cliente no tiene estado";
    if (d.ReceptorDomicilioFiscalCodigoPostal.empty()) return "El cliente no tiene código postal";
    if (isMexico(d.ReceptorDomicilioFiscalPais) && !readsAsNumber(d.ReceptorDomicilioFiscalCodigoPostal))
        return "El código postal del cliente tiene que ser numérico";
    if (blank(d.ReceptorDomicilioFiscalPais)) return "El cliente no tiene país (pais)";
    return {};
}

// Attributes the CFDI must carry, each named as the XML names it.
std::string voucherRules(const Document& d) {
    if (blank(d.FechaExpedicion)) return "El comprobante no tiene fecha de expedición (fecha)";
    if (blank(d.TipoDeComprobanteSAT)) return "El comprobante no tiene tipo de comprobante (tipoDeComprobante)";
    if (blank(d.TotalesFormaDePago)) return "El comprobante no tiene forma de pago (formaDePago)";
    if (blank(d.ComprobanteExMetodoDePago)) return "El comprobante no tiene método de pago (metodoDePago)";
    if (blank(d.LugarExpedicion)) return "El comprobante no tiene lugar de expedición (LugarExpedicion)";
    return {};
}

std::string totalsRules(const Document& d) {
    if (d.TotalesMoneda.empty()) return "El documento no tiene divisa especificada";
    if (!(d.TotalesTotal > 0)) return "El documento no tiene importe";
    if (d.TotalesTotalEnLetra.empty()) return "El documento no tiene total en letras";
    return {};
}

std::string lineRules(Document& d, bool invoice, const std::string& customer) {
    for (const auto& line : d.documentItems()->records()) {
        if (blank(line->ConceptoDescription))
            return "No puede haber partidas sin descripción en el detalle del comprobante";
        if (blank(line->ConceptoUnidadDeMedida))
            return "No puede haber partidas sin unidad de medida (unidad) en el detalle del comprobante";
        if (!line->ConceptoNumeroDePedimento.empty() && blank(line->ConceptoFechaDePedimento))
            return "No puede haber partidas con pedimento sin fecha del pedimento (InformacionAduanera fecha) en el "
                   "detalle del comprobante";
        if (line->ConceptoCantidad < 0) return "El SAT no permite montos negativos en el detalle del comprobante";
        if (!invoice && line->ConceptoImporte == 0) return "El SAT no permite montos en 0 en el detalle del comprobante";
        const double rate = line->ConceptoExImpuestoTasa;
        if (rate != 0 && rate != 11 && rate != 16) return "IVA incorrecto en el detalle del comprobante";
        if (invoice && customer == "WALMART" && line->ConceptoExCodigoEAN.empty())
            return "Se tienen que especificar el código EAN en cada línea";
    }
    return {};
}

// Only when the invoice names an issuing branch at all (its inside number does not count).
std::string branchRules(const Document& d) {
    const bool named = !(d.EmisorDomicilioEmisionCalle.empty() && d.EmisorDomicilioEmisionNumeroExterior.empty() &&
                         d.EmisorDomicilioEmisionColonia.empty() && d.EmisorDomicilioEmisionMunicipio.empty() &&
                         d.EmisorDomicilioEmisionEstado.empty() && d.EmisorDomicilioEmisionPais.empty() &&
                         d.EmisorDomicilioEmisionCodigoPostal.empty());
    if (!named) return {};
    if (d.EmisorDomicilioEmisionCalle.empty()) return "La sucursal de emisión no tiene calle asociada";
    if (d.EmisorDomicilioEmisionNumeroExterior.empty()) return "La sucursal de emisión no tiene número exterior";
    if (d.EmisorDomicilioEmisionColonia.empty()) return "La sucursal de emisión no tiene colonia";
    if (d.EmisorDomicilioEmisionCodigoPostal.empty()) return "La sucursal de emisión no tiene código postal";
    if (d.EmisorDomicilioEmisionMunicipio.empty()) return "La sucursal de emisión no tiene Municipio";
    if (d.EmisorDomicilioEmisionEstado.empty()) return "La sucursal de emisión no tiene estado";
    if (d.EmisorDomicilioEmisionPais.empty()) return "La sucursal de emisión no tiene país";
    return {};
}

// Every text a template may put into the CFDI, of the record `where` names.
template <class R>
std::string textRule(const R& record, const std::string& where) {
    for (const auto& field : R::fieldTable()) {
        if (!field.answered || field.kind != FieldKind::Text) continue;
        const std::string& text = record.*std::get<std::string R::*>(field.member);
        if (const auto character = core::characterFiscalTextCannotCarry(text))
            return "El campo " + std::string(field.name) + " " + where + " tiene un carácter que el CFDI no admite (" +
                   *character + "); corrija el texto antes de timbrar";
    }
    return {};
}

template <class C>
std::string textRules(C& collection, const char* what) {
    std::size_t position = 0;
    for (const auto& record : collection.records()) {
        const std::string message = textRule(*record, what + std::to_string(++position));
        if (!message.empty()) return message;
    }
    return {};
}

std::string textRules(Document& d) {
    std::string message;
    if (!(message = textRule(d, "del documento")).empty()) return message;
    if (!(message = textRules(*d.documentItems(), "de la partida ")).empty()) return message;
    if (!(message = textRules(*d.documentDiscounts(), "del descuento ")).empty()) return message;
    return textRules(*d.bankAccounts(), "de la cuenta bancaria ");
}

// A customs date the host gave as text that does not read as a date stays as typed (the loader
// turns only real dates into the schema's form); no PAC would take it.
std::string customsDateRules(Document& d) {
    std::size_t position = 0;
    for (const auto& line : d.documentItems()->records()) {
        ++position;
        const std::string& date = line->ConceptoFechaDePedimento;
        if (!blank(date) && !isSchemaDate(date))
            return "El campo ConceptoFechaDePedimento de la partida " + std::to_string(position) + " vale '" + date +
                   "', que no es una fecha (InformacionAduanera fecha, de la forma aaaa-mm-dd); corrija la fecha "
                   "antes de timbrar";
    }
    return {};
}

std::string check(Document& d) {
    std::string message;
    if (!(message = issuerRules(d)).empty()) return message;
    if (!(message = bankAccountRules(d)).empty()) return message;
    if (!(message = instalmentRules(d)).empty()) return message;

    const bool invoice = d.DocumentTypeID == 5;
    const bool otherKind = d.DocumentTypeID >= 6 && d.DocumentTypeID <= 9;
    if (!invoice && !otherKind) return {};

    if (!(message = receiverIdentityRules(d)).empty()) return message;
    std::string customer;
    if (invoice && !(message = addendaRules(d, customer)).empty()) return message;
    if (!(message = receiverAddressRules(d, invoice)).empty()) return message;
    if (!(message = totalsRules(d)).empty()) return message;
    if (!(message = voucherRules(d)).empty()) return message;
    if (!(message = lineRules(d, invoice, customer)).empty()) return message;
    if (invoice) return branchRules(d);
    return {};
}

}  // namespace

std::string Document::validData() {
    // A check that cannot finish must not let the document through as valid: its description
    // becomes the result, which the stamping clients treat as the document's failure.
    try {
        std::string message = check(*this);
        if (message.empty()) message = textRules(*this);
        if (message.empty()) message = customsDateRules(*this);
        if (message.empty()) message = amountsRefusal_;
        return message;
    } catch (const std::exception& e) {
        // A host out of reach says nothing of the document: the call or the run tells it once.
        if (core::isHostOutOfReach(e)) throw;
        const std::string said = automation::clerkWords(e);
        return said.empty() ? std::string("Error al validar el documento") : said;
    }
}

}  // namespace cfdi::model
