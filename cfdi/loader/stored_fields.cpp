// The document's stored state, its issue header fields, the issuer and the customer's bank
// accounts.

#include "cfdi/loader/conversions.h"
#include "cfdi/loader/load_state.h"
#include "cfdi/model/collections.h"
#include "cfdi/model/issue_moment.h"

namespace cfdi::loader {

namespace {

void readBankAccounts(const db::Recordset& header, Document& document, db::Recordset& bank) {
    auto accounts = document.bankAccounts();
    while (!bank.eof()) {
        auto account = accounts->add("ID" + bank.value("AccountID").toText());
        account->AccountID = longValue(bank, "AccountID");
        account->AccountNumber = text(bank, "AccountNumber");
        account->BankName = text(bank, "BankName");
        account->Titular = textOr(bank, "Titular", "Sin Titular");
        account->AgreementNumber = textOr(bank, "AgreementNumber", "Sin convenio");
        account->CLABE = textOr(bank, "CLABE", "Sin CLABE");
        account->CustomerReference = textOr(header, "PaymentRefCustomer", "Sin referencia");
        bank.moveNext();
    }
}

}  // namespace

std::shared_ptr<db::Recordset> openBankAccounts(const LoadState& state) {
    const db::Recordset& header = *state.header;
    if (state.newerLayout) {
        const std::int32_t entity = longValue(header, "BusinessEntityID");
        return state.conn->openRecordset(
            "SELECT FinancialEntityID as AccountID, BankName, AccountTitular as Titular, FinancialEntityNumber as "
            "AccountNumber, AccountAgreement as AgreementNumber, CLABE FROM vwCFDFinancialEntity WHERE DeletedOn is "
            "Null AND BusinessEntityID in(SELECT BusinessEntityID FROM vwCFDCustomerBankaccounts) AND "
            "BusinessEntityID=?",
            db::CursorKind::ForwardOnly, db::LockKind::ReadOnly, {automation::Variant(entity)});
    }
    const std::int32_t client = longValue(header, "ClientID");
    return state.conn->openRecordset(
        "SELECT ClientBankAccountID as AccountID, BankName, AccountOwner as Titular, AccountNumber, AgreementNumber, "
        "CLABE FROM tvClientBankAccounts WHERE ClientID=?",
        db::CursorKind::ForwardOnly, db::LockKind::ReadOnly, {automation::Variant(client)});
}

void setStoredAndIssuerFields(const LoadState& state, Document& d, db::Recordset& bankQuery) {
    const db::Recordset& h = *state.header;
    const db::Recordset& issuer = *state.issuer;
    d.CFDStatusID = smallNumber(h, "CFDStatusID");
    d.CFDStatusCancelledID = smallNumber(h, "CFDStatusCancelledID");
    d.CancelledOn = h.value("CancelledOn");
    d.Serial = text(h, "Serial");
    d.Folio = text(h, "Folio");
    d.NumeroInterno = std::to_string(d.DocumentCFDID);
    d.LugarExpedicion = textOr(h, "LugarExpedicion", "Domicilio Fiscal");
    d.noCertificado = strictText(issuer, "noCertificado");
    d.DateDocument = date(h, "FechaExpedicion");
    d.FechaExpedicion = model::issueMoment();
    d.TipoDeComprobanteSAT = strictText(h, "TipoDeComprobanteSAT");
    d.PAC = smallNumber(h, "PAC");
    d.RespuestaCFDSello = text(h, "CFDSello");
    d.RespuestaCFDCadenaOriginal = text(h, "CFDCadenaOriginal");
    d.RespuestaCFDCertificado = text(h, "CFDCertificado");
    d.RespuestaCFDAprobacion = text(h, "CFDAprobacion");
    d.RespuestaCFDIFolioFiscal = text(h, "CFDIFolioFiscal");
    d.RespuestaCFDIFechaCertificacion = text(h, "CFDIFechaCertificacion");
    d.RespuestaCFDINumSerieCertificadoSAT = text(h, "CFDINumSerieCertificadoSAT");
    d.RespuestaCFDINumSerieCertificadoEmisor = text(h, "CFDINumSerieCertificadoEmisor");
    d.RespuestaCFDISelloDigitalSAT = text(h, "CFDISelloDigitalSAT");
    d.RespuestaCFDISelloDigitalEmisor = text(h, "CFDISelloDigitalEmisor");
    d.RespuestaCFDICadenaOriginal = text(h, "CFDICadenaOriginalCFDI");
    d.RespuestaCFDITimbreImage = text(h, "CFDITimbreImage");
    d.RespuestaCFDIFechaExpedicion = text(h, "CFDIFechaExpedicion");
    d.TipoDeComprobante = state.typeWord;
    d.RFCEmisor = cleanTaxId(text(issuer, "RFCEmisor"));
    d.RazonSocialEmisor = text(issuer, "RazonSocialEmisor");
    d.NumCtaPago = textOr(h, "NumCtaPago", "No Identificado");
    d.EmisorDomicilioFiscalCalle = text(issuer, "EmisorDomicilioFiscalCalle");
    d.EmisorDomicilioFiscalNumeroExterior = text(issuer, "EmisorDomicilioFiscalNumeroExterior");
    d.EmisorDomicilioFiscalNumeroInterior = text(issuer, "EmisorDomicilioFiscalNumeroInterior");
    d.EmisorDomicilioFiscalColonia = text(issuer, "EmisorDomicilioFiscalColonia");
    d.EmisorDomicilioFiscalMunicipio = text(issuer, "EmisorDomicilioFiscalMunicipio");
    d.EmisorDomicilioFiscalEstado = text(issuer, "EmisorDomicilioFiscalEstado");
    d.EmisorDomicilioFiscalPais = text(issuer, "EmisorDomicilioFiscalPais");
    d.EmisorDomicilioFiscalCodigoPostal = text(issuer, "EmisorDomicilioFiscalCodigoPostal");
    d.EmisorDomicilioEmisionCalle = text(h, "EmisorDomicilioEmisionCalle");
    d.EmisorDomicilioEmisionNumeroExterior = text(h, "EmisorDomicilioEmisionNumeroExterior");
    d.EmisorDomicilioEmisionNumeroInterior = text(h, "EmisorDomicilioEmisionNumeroInterior");
    d.EmisorDomicilioEmisionColonia = text(h, "EmisorDomicilioEmisionColonia");
    d.EmisorDomicilioEmisionMunicipio = text(h, "EmisorDomicilioEmisionMunicipio");
    d.EmisorDomicilioEmisionEstado = text(h, "EmisorDomicilioEmisionEstado");
    d.EmisorDomicilioEmisionPais = text(h, "EmisorDomicilioEmisionPais");
    d.EmisorDomicilioEmisionCodigoPostal = text(h, "EmisorDomicilioEmisionCodigoPostal");
    d.EmisorRegimenFiscal = text(issuer, "EmisorRegimenFiscal");
    d.CantidadCuentas = smallNumber(h, "CantidadCuentas");
    readBankAccounts(h, d, bankQuery);
}

}  // namespace cfdi::loader
