#include "tests/support/sat_reference.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/xmlschemas.h>

#include <cstdarg>
#include <cstdio>
#include <cmath>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "core/base64.h"
#include "platform/crypto/certificate.h"
#include "platform/xml/document.h"
#include "platform/xml/xslt.h"

namespace sat_reference {

namespace {

// Collects the validator's messages.
void collect(void* context, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    char buffer[1024];
    std::vsnprintf(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
    *static_cast<std::string*>(context) += buffer;
}

struct Schema {
    xmlSchemaPtr schema = nullptr;
    Schema() {
        xmlSchemaParserCtxtPtr parser = xmlSchemaNewParserCtxt((folder() / "cfdv32.xsd").c_str());
        schema = xmlSchemaParse(parser);
        xmlSchemaFreeParserCtxt(parser);
        if (!schema) throw std::runtime_error("cfdv32.xsd cannot be read");
    }
    ~Schema() { xmlSchemaFree(schema); }
};

}  // namespace

std::filesystem::path folder() { return std::filesystem::path(ADDIN_SOURCE_DIR) / "tests/fixtures/sat"; }

std::filesystem::path originalStringStylesheet() {
    return folder() / "cadena/3/cadenaoriginal_3_2/cadenaoriginal_3_2.xslt";
}

std::string schemaErrors(const std::string& cfdi) {
    static const Schema schema;
    std::string errors;
    // The complements have schemas of their own, which the CFDI's leaves to them.
    xml::Document copy = xml::Document::parse(cfdi);
    copy.setSelectionNamespaces("xmlns:cfdi='http://www.sat.gob.mx/cfd/3'");
    for (xml::Node complement : copy.node().selectNodes("/cfdi:Comprobante/cfdi:Complemento/*"))
        complement.parentNode().removeChild(complement);
    const std::string checked = copy.xml();
    std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> doc(
        xmlReadMemory(checked.data(), static_cast<int>(checked.size()), "cfdi.xml", nullptr, XML_PARSE_NONET),
        &xmlFreeDoc);
    if (!doc) return "not well-formed XML";
    xmlSchemaValidCtxtPtr validator = xmlSchemaNewValidCtxt(schema.schema);
    xmlSchemaSetValidErrors(validator, &collect, &collect, &errors);
    const int result = xmlSchemaValidateDoc(validator, doc.get());
    xmlSchemaFreeValidCtxt(validator);
    if (result != 0 && errors.empty()) errors = "invalid (" + std::to_string(result) + ")";
    return errors;
}

std::string originalString(const std::string& cfdi) {
    static const xml::Stylesheet stylesheet = xml::Stylesheet::fromFile(originalStringStylesheet());
    return stylesheet.transform(xml::Document::parse(cfdi));
}

bool sealVerifies(const std::string& cfdi) {
    const xml::Node root = xml::Document::parse(cfdi).documentElement();
    const auto seal = root.getAttribute("sello");
    const auto certificate = root.getAttribute("certificado");
    if (!seal || !certificate || seal->empty() || certificate->empty()) return false;
    const std::string original = originalString(cfdi);
    return crypto::Certificate::fromBytes(core::decodeBase64ToBytes(*certificate))
        .verifyBase64(automation::Bytes(original.begin(), original.end()), *seal);
}

namespace {

// Amounts compared in millionths, the finest the schema's amounts carry.
long long micros(const xml::Node& element, const char* name) {
    const auto value = element.isNull() ? std::nullopt : element.getAttribute(name);
    return value ? std::llround(std::stod(*value) * 1e6) : 0;
}

std::vector<xml::Node> all(const xml::Document& dom, const char* path) { return dom.node().selectNodes(path); }

}  // namespace

void expectAcceptedByPac(const std::string& cfdi, bool sealed) {
    EXPECT_EQ(schemaErrors(cfdi), "") << cfdi;
    xml::Document dom = xml::Document::parse(cfdi);
    dom.setSelectionNamespaces("xmlns:cfdi='http://www.sat.gob.mx/cfd/3' xmlns:implocal='http://www.sat.gob.mx/implocal'");
    const xml::Node root = dom.documentElement();
    long long lines = 0, transferred = 0, withheld = 0, localTransferred = 0, localWithheld = 0;
    for (const xml::Node& line : all(dom, "/cfdi:Comprobante/cfdi:Conceptos/cfdi:Concepto")) lines += micros(line, "importe");
    for (const xml::Node& tax : all(dom, "//cfdi:Traslados/cfdi:Traslado")) transferred += micros(tax, "importe");
    for (const xml::Node& tax : all(dom, "//cfdi:Retenciones/cfdi:Retencion")) withheld += micros(tax, "importe");
    for (const xml::Node& tax : all(dom, "//implocal:TrasladosLocales")) localTransferred += micros(tax, "Importe");
    for (const xml::Node& tax : all(dom, "//implocal:RetencionesLocales")) localWithheld += micros(tax, "Importe");
    const xml::Node taxes = root.selectSingleNode("cfdi:Impuestos");
    const xml::Node local = root.selectSingleNode("cfdi:Complemento/implocal:ImpuestosLocales");
    EXPECT_EQ(lines, micros(root, "subTotal")) << "the lines add up to the subtotal";
    EXPECT_EQ(transferred, micros(taxes, "totalImpuestosTrasladados"));
    EXPECT_EQ(withheld, micros(taxes, "totalImpuestosRetenidos"));
    EXPECT_EQ(localTransferred, micros(local, "TotaldeTraslados"));
    EXPECT_EQ(localWithheld, micros(local, "TotaldeRetenciones"));
    EXPECT_EQ(micros(root, "subTotal") - micros(root, "descuento") + transferred - withheld + localTransferred -
                  localWithheld,
              micros(root, "total"))
        << "subtotal - discount + transferred - withheld = total";
    if (sealed) EXPECT_TRUE(sealVerifies(cfdi)) << "the seal does not verify over the authority's original string";
}

}  // namespace sat_reference
