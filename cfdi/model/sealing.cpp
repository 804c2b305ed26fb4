// The local seal of a CFDI 3.2: the issuer's certificate checked against the document, the
// original string derived in memory by the configured stylesheet, signed with the issuer's
// key, and seal, certificate and certificate number written into the root element.

#include <algorithm>
#include <cctype>

#include "cfdi/model/document.h"
#include "cfdi/model/host_services.h"
#include "cfdi/model/seal_materials.h"
#include "cfdi/model/stamp_rules.h"
#include "core/utf8.h"
#include "platform/automation/error.h"
#include "platform/crypto/seal.h"
#include "platform/fs/file_io.h"
#include "platform/fs/windows_path.h"
#include "platform/runtime/format.h"
#include "platform/runtime/text.h"
#include "platform/ui/message_box.h"
#include "platform/xml/document.h"
#include "platform/xml/xslt.h"

namespace cfdi::model {

namespace {

constexpr int NotACfdi = automation::errors::ObjectError + 0x2303;
constexpr int CertificateRefused = automation::errors::ObjectError + 0x2304;
constexpr int ComplementNotCovered = automation::errors::ObjectError + 0x2305;

constexpr std::string_view CfdiNamespace = "http://www.sat.gob.mx/cfd/3";

bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::string describe(const std::exception& e) {
    if (auto* a = dynamic_cast<const automation::AutomationError*>(&e)) return a->description();
    return e.what();
}

bool isCfdiElement(const xml::Node& node, std::string_view localName) {
    return node.nodeType() == xml::NodeType::Element && node.localName() == localName &&
           node.namespaceUri() == CfdiNamespace;
}

xml::Node cfdiChild(const xml::Node& parent, std::string_view localName) {
    for (const xml::Node& child : parent.childNodes())
        if (isCfdiElement(child, localName)) return child;
    return {};
}

// Every element a complement holder carries must have its own rules in the stylesheet: the
// built-in rules would put its text, not its attributes, in the original string, and the PAC
// would refuse the seal.
void checkComplementsCovered(const xml::Node& holder, const xml::Stylesheet& stylesheet) {
    for (const xml::Node& complement : holder.childNodes()) {
        if (complement.nodeType() != xml::NodeType::Element || stylesheet.hasTemplateFor(complement)) continue;
        automation::raise(ComplementNotCovered,
                          "La hoja de estilo de la cadena original no contempla el complemento '" +
                              complement.nodeName() + "' (" + complement.namespaceUri() +
                              "); coloque la hoja de estilo del SAT que lo incluye junto al componente");
    }
}

void checkComplements(const xml::Node& root, const xml::Stylesheet& stylesheet) {
    for (const xml::Node& child : root.childNodes())
        if (isCfdiElement(child, "Complemento")) checkComplementsCovered(child, stylesheet);
    const xml::Node concepts = cfdiChild(root, "Conceptos");
    if (concepts.isNull()) return;
    for (const xml::Node& line : concepts.childNodes()) {
        if (!isCfdiElement(line, "Concepto")) continue;
        for (const xml::Node& child : line.childNodes())
            if (isCfdiElement(child, "ComplementoConcepto")) checkComplementsCovered(child, stylesheet);
    }
}

std::string shortDate(runtime::Date date) { return runtime::format(date, "dd/mm/yyyy"); }

// The certificate must belong to the issuer and be valid on the document's date.
void checkCertificate(const crypto::Certificate& certificate, const std::string& issuerRfc,
                      const std::string& documentDate) {
    const std::string number = certificate.number();
    const std::string owner = core::utf8::upper(certificate.subjectRfc());
    if (owner != core::utf8::upper(issuerRfc))
        automation::raise(CertificateRefused, "El certificado de sello digital " + number + " pertenece al RFC '" +
                                                  owner + "' y no al emisor '" + issuerRfc + "'");
    const auto date = runtime::parseDate(documentDate);
    if (!date)
        automation::raise(CertificateRefused, "La fecha del comprobante '" + documentDate +
                                                  "' no permite comprobar la vigencia del certificado " + number);
    if (*date < certificate.validFrom())
        automation::raise(CertificateRefused, "El certificado de sello digital " + number + " es válido a partir del " +
                                                  shortDate(certificate.validFrom()) +
                                                  " y el comprobante tiene fecha " + shortDate(*date));
    if (*date > certificate.validTo())
        automation::raise(CertificateRefused, "El certificado de sello digital " + number + " venció el " +
                                                  shortDate(certificate.validTo()) + " y el comprobante tiene fecha " +
                                                  shortDate(*date));
}

// The value the sealed XML gives, else the document's own.
std::string attributeOr(const xml::Node& element, std::string_view name, const std::string& fallback) {
    if (element.isNull()) return fallback;
    return element.getAttribute(name).value_or(fallback);
}

}  // namespace

std::string Document::convertirXmlAnexo20(const std::string& xmlText) {
    std::unique_ptr<SealMaterials> own;
    try {
        SealMaterials& materials = sealMaterials(own);
        xml::Document dom = xml::Document::parse(xmlText);
        xml::Node root = dom.node().selectSingleNode("/cfdi:Comprobante");
        if (root.isNull()) automation::raise(NotACfdi, "El XML no tiene el elemento cfdi:Comprobante");
        if (materials.keepIntermediateFile())
            fs::writeFile(fs::localPath(documentsFolder()) + buildCfdFileName(DocumentID, "XML.A20"), xmlText + "\r\n");

        // Nothing is signed with a certificate that cannot vouch for this document.
        const crypto::Certificate& certificate = materials.certificate();
        checkCertificate(certificate, attributeOr(cfdiChild(root, "Emisor"), "rfc", RFCEmisor),
                         attributeOr(root, "fecha", FechaExpedicion));
        noCertificado = certificate.number();

        const xml::Stylesheet& stylesheet = materials.stylesheet();
        checkComplements(root, stylesheet);
        RespuestaCFDICadenaOriginal = stylesheet.transform(dom);
        showProcessStep(2);

        // The tax authority's rules sign the original string's UTF-8 bytes.
        const std::string& original = RespuestaCFDICadenaOriginal;
        RespuestaCFDSello = crypto::sealBytes(materials.key(), automation::Bytes(original.begin(), original.end()));
        showProcessStep(3);

        RespuestaCFDCertificado = materials.certificateBase64();
        showProcessStep(4);

        bool numbered = false;
        for (xml::Node attribute : root.attributes()) {
            const std::string qualified = attribute.nodeName();
            if (qualified == "xmlns" || qualified.rfind("xmlns:", 0) == 0) continue;  // declarations
            const std::string name = attribute.localName();
            if (sameName(name, "Sello")) attribute.setText(RespuestaCFDSello);
            else if (sameName(name, "Certificado")) attribute.setText(RespuestaCFDCertificado);
            else if (name == "noCertificado") {
                attribute.setText(noCertificado);
                numbered = true;
            }
        }
        // The certificate number goes with the certificate that sealed, whatever the template had.
        if (!numbered) root.setAttribute("noCertificado", noCertificado);
        sealedTotal_ = root.getAttribute("total").value_or("");
        return dom.xml();
    } catch (const std::exception& e) {
        lastSealFailure() = describe(e);
        ui::messageBox(describe(e), ui::Buttons::OK, ui::Icon::Information, "Error al generar Anexo20");
        return {};
    }
}

}  // namespace cfdi::model
