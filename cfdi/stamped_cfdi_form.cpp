#include "cfdi/stamped_cfdi_form.h"

#include <charconv>
#include <vector>

#include "platform/automation/error.h"
#include "platform/runtime/format.h"
#include "platform/xml/document.h"
#include "platform/xml/escape.h"

namespace cfdi {

namespace {

std::string escaped(const std::string& text) { return xml::escapeText(text); }

// The elements below `node` of that local name (whatever prefix the CFDI binds), in document order.
std::vector<xml::Node> elements(const xml::Node& node, const std::string& localName) {
    std::vector<xml::Node> found;
    for (const xml::Node& element : node.getElementsByTagName("*"))
        if (element.localName() == localName) found.push_back(element);
    return found;
}

xml::Node firstElement(const xml::Node& node, const std::string& localName) {
    const auto found = elements(node, localName);
    return found.empty() ? xml::Node() : found.front();
}

std::string attribute(const xml::Node& node, const char* name) {
    if (!node) return {};
    return node.getAttribute(name).value_or("");
}

// An amount as the CFDI writes it, shown with thousands and two decimals; a text that is not a
// number is shown as it is.
std::string amount(const std::string& text) {
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return escaped(text);
    return runtime::format(value, "#,##0.00");
}

std::string paragraph(const std::string& label, const std::string& value) {
    return value.empty() ? std::string() : "<p>" + label + ": " + value + "</p>\n";
}

std::string party(const char* role, const xml::Node& node) {
    return "<p>" + std::string(role) + ": " + escaped(attribute(node, "nombre")) + " - RFC " +
           escaped(attribute(node, "rfc")) + "</p>\n";
}

std::string lines(const xml::Node& comprobante) {
    std::string rows =
        "<table>\n<tr><th>Cantidad</th><th>Unidad</th><th>Clave</th><th>Descripción</th><th>Valor unitario</th>"
        "<th>Importe</th></tr>\n";
    for (const xml::Node& line : elements(comprobante, "Concepto"))
        rows += "<tr><td>" + escaped(attribute(line, "cantidad")) + "</td><td>" + escaped(attribute(line, "unidad")) +
                "</td><td>" + escaped(attribute(line, "noIdentificacion")) + "</td><td>" +
                escaped(attribute(line, "descripcion")) + "</td><td>" + amount(attribute(line, "valorUnitario")) +
                "</td><td>" + amount(attribute(line, "importe")) + "</td></tr>\n";
    return rows + "</table>\n";
}

// The taxes of the CFDI itself (those of its Impuestos element, not of a complement's).
std::string taxes(const xml::Node& comprobante) {
    std::string text;
    for (const xml::Node& impuestos : comprobante.childNodes()) {
        if (impuestos.localName() != "Impuestos") continue;
        for (const xml::Node& tax : elements(impuestos, "Traslado"))
            text += paragraph("Traslado " + escaped(attribute(tax, "impuesto")) + " " + escaped(attribute(tax, "tasa")) + " %",
                              amount(attribute(tax, "importe")));
        for (const xml::Node& tax : elements(impuestos, "Retencion"))
            text += paragraph("Retención " + escaped(attribute(tax, "impuesto")), amount(attribute(tax, "importe")));
    }
    return text;
}

}  // namespace

std::string stampedCfdiPage(const std::string& cfdi) {
    xml::Document document;
    if (!document.loadXML(cfdi))
        automation::raise(automation::errors::ObjectError,
                          "El CFDI timbrado no puede leerse: " + document.parseError().describe());
    const xml::Node comprobante = document.documentElement();
    if (!comprobante || comprobante.localName() != "Comprobante")
        automation::raise(automation::errors::ObjectError, "El XML timbrado no es un CFDI");
    const xml::Node stamp = firstElement(comprobante, "TimbreFiscalDigital");
    const std::string number = attribute(comprobante, "serie") + attribute(comprobante, "folio");

    std::string page = "<html><head><meta charset=\"utf-8\"><title>CFDI " + escaped(number) +
                       "</title></head><body>\n<h1>Comprobante fiscal digital " + escaped(number) + "</h1>\n";
    page += party("Emisor", firstElement(comprobante, "Emisor"));
    page += party("Receptor", firstElement(comprobante, "Receptor"));
    page += paragraph("Fecha", escaped(attribute(comprobante, "fecha")));
    page += paragraph("Lugar de expedición", escaped(attribute(comprobante, "LugarExpedicion")));
    page += paragraph("Tipo de comprobante", escaped(attribute(comprobante, "tipoDeComprobante")));
    page += lines(comprobante);
    page += paragraph("Subtotal", amount(attribute(comprobante, "subTotal")));
    page += paragraph("Descuento", amount(attribute(comprobante, "descuento")));
    page += taxes(comprobante);
    page += paragraph("Total", amount(attribute(comprobante, "total")) + " " + escaped(attribute(comprobante, "Moneda")));
    page += paragraph("Tipo de cambio", escaped(attribute(comprobante, "TipoCambio")));
    page += paragraph("Forma de pago", escaped(attribute(comprobante, "formaDePago")));
    page += paragraph("Método de pago", escaped(attribute(comprobante, "metodoDePago")));
    page += paragraph("Folio fiscal (UUID)", escaped(attribute(stamp, "UUID")));
    page += paragraph("Fecha de certificación", escaped(attribute(stamp, "FechaTimbrado")));
    page += paragraph("Certificado del emisor", escaped(attribute(comprobante, "noCertificado")));
    page += paragraph("Certificado del SAT", escaped(attribute(stamp, "noCertificadoSAT")));
    page += paragraph("Sello digital del CFDI", escaped(attribute(comprobante, "sello")));
    page += paragraph("Sello del SAT", escaped(attribute(stamp, "selloSAT")));
    page += "<p>Este documento es una representación impresa de un CFDI.</p>\n</body></html>\n";
    return page;
}

}  // namespace cfdi
