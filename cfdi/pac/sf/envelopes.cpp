#include "cfdi/pac/sf/envelopes.h"

#include <string_view>

#include "cfdi/pac/sf/service.h"
#include "platform/xml/escape.h"

namespace cfdi::pac::sf {

namespace {

std::string element(std::string_view name, std::string_view value) {
    return "<" + std::string(name) + ">" + xml::escapeText(value) + "</" + std::string(name) + ">";
}

std::string typed(std::string_view name, std::string_view type, std::string_view value) {
    return "<" + std::string(name) + " xsi:type=\"" + std::string(type) + "\">" + xml::escapeText(value) + "</" +
           std::string(name) + ">";
}

std::string text(std::string_view name, std::string_view value) { return typed(name, "xsd:string", value); }

constexpr const char* Declaration = "<?xml version=\"1.0\"?>";

// The SOAP-encoded frame shared by the cancel, manifest and registration requests.
std::string encodedEnvelope(const std::string& operation, const std::string& ns, const std::string& children) {
    return std::string(Declaration) +
           "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\""
           " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""
           " xmlns:soapenc=\"http://schemas.xmlsoap.org/soap/encoding/\""
           " xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\""
           " soap:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\">"
           "<soap:Body><" +
           operation + " xmlns=\"" + xml::escapeText(ns) + "\">" + children + "</" + operation +
           "></soap:Body></soap:Envelope>";
}

}  // namespace

std::string stampEnvelope(const Account& account, const std::string& cfdiBase64) {
    return std::string(Declaration) +
           "<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\""
           " xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\""
           " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
           "<soapenv:Body><timbrar xmlns=\"" +
           xml::escapeText(stampingNamespace()) + "\">" + element("usuario", account.user) +
           element("password", account.password) + element("cfdi", cfdiBase64) + element("zip", "false") +
           "</timbrar></soapenv:Body></soapenv:Envelope>";
}

std::string cancelEnvelope(const Account& account, const std::string& uuid, const CancelCredentials& csd) {
    return encodedEnvelope("cancelar", stampingNamespace(),
                           text("usuario", account.user) + text("password", account.password) + text("uuids", uuid) +
                               typed("derCertCSD", "xsd:base64Binary", csd.certificateBase64) +
                               typed("derKeyCSD", "xsd:base64Binary", csd.keyBase64) +
                               text("contrasenaCSD", csd.keyPassword));
}

std::string manifestEnvelope(const Account& account, const ManifestIssuer& issuer) {
    const std::string address = "<domicilioFiscal>" + text("calle", issuer.calle) +
                                typed("noExt", "xsd:int", issuer.numExt) + text("colonia", issuer.colonia) +
                                typed("codigoPostal", "xsd:int", issuer.codigoPostal) +
                                text("ciudad", issuer.delegacion) + text("estado", issuer.estado) +
                                text("pais", issuer.pais) + "</domicilioFiscal>";
    const std::string emisor = "<emisor>" + text("rfc", issuer.rfc) + text("razonSocial", issuer.razonSocial) +
                               text("nombreComercial", "") + text("email", issuer.email) + address + "</emisor>";
    return encodedEnvelope("generarManifiesto", utilitiesNamespace(),
                           text("c-gensym3", account.user) + text("c-gensym5", account.password) + emisor);
}

std::string registrationEnvelope(const Account& account, const std::string& rfc, const std::string& certificateBase64,
                                 const std::string& signature) {
    return encodedEnvelope("registraFirmaManifiesto", utilitiesNamespace(),
                           text("c-gensym3", account.user) + text("c-gensym5", account.password) +
                               text("c-gensym7", rfc) + text("c-gensym9", certificateBase64) +
                               text("c-gensym11", signature));
}

}  // namespace cfdi::pac::sf
