#include "cfdi/model/seal_checks.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "cfdi/model/document.h"
#include "cfdi/model/local_taxes.h"
#include "core/utf8.h"
#include "platform/automation/error.h"
#include "platform/runtime/format.h"
#include "platform/runtime/text.h"

namespace cfdi::model {

namespace {

constexpr int CertificateRefused = automation::errors::ObjectError + 0x2304;
constexpr int ComplementNotCovered = automation::errors::ObjectError + 0x2305;
constexpr int TemplateIncomplete = automation::errors::ObjectError + 0x2307;

constexpr std::string_view StampNamespace = "http://www.sat.gob.mx/TimbreFiscalDigital";

bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::string shortDate(runtime::Date date) { return runtime::format(date, "dd/mm/yyyy"); }

// Where the tax authority's stylesheet goes, and the files it includes as it names them: by
// relative paths (../../implocal/implocal.xslt, as in its published tree) two folders up, by the
// authority's web addresses beside it.
std::string authorityLayout(const std::string& stylesheetFolder) {
    const std::filesystem::path folder(stylesheetFolder);
    const std::filesystem::path includes = (folder / ".." / "..").lexically_normal();
    return "coloque la hoja de estilo del SAT (cadenaoriginal_3_2.xslt) en '" + folder.string() +
           "' y los archivos que incluye donde ella los busca: los que nombra por rutas relativas (../../) en '" +
           includes.string() + "', dos carpetas arriba, con sus carpetas tal como el SAT las publica (2, implocal, "
           "nomina...); los que nombra por su dirección del SAT, junto a ella";
}

// Every element a complement holder carries must have its own rules in the stylesheet: the
// built-in rules would put its text, not its attributes, in the original string, and the PAC
// would refuse the seal.
void checkCovered(const xml::Node& holder, const xml::Stylesheet& stylesheet, const std::string& stylesheetFolder) {
    for (const xml::Node& complement : holder.childNodes()) {
        if (complement.nodeType() != xml::NodeType::Element) continue;
        // The stamp belongs to a CFDI already stamped, and no stylesheet of the seal covers it.
        if (complement.namespaceUri() == StampNamespace)
            automation::raise(ComplementNotCovered,
                              "El CFDI ya lleva el timbre fiscal digital del SAT ('" + complement.nodeName() +
                                  "'): un comprobante timbrado no se vuelve a sellar ni a enviar al PAC");
        if (stylesheet.hasTemplateFor(complement)) continue;
        automation::raise(ComplementNotCovered, "La hoja de estilo de la cadena original no contempla el complemento '" +
                                                    complement.nodeName() + "' (" + complement.namespaceUri() + "); " +
                                                    authorityLayout(stylesheetFolder));
    }
}

}  // namespace

void checkCertificate(const crypto::Certificate& certificate, const std::string& issuerRfc,
                      const std::string& voucherDate) {
    const std::string number = certificate.number();
    const std::string owner = core::utf8::upper(certificate.subjectRfc());
    if (owner != core::utf8::upper(issuerRfc))
        automation::raise(CertificateRefused, "El certificado de sello digital " + number + " pertenece al RFC '" +
                                                  owner + "' y no al emisor '" + issuerRfc + "'");
    const auto date = runtime::parseDate(voucherDate);
    if (!date)
        automation::raise(CertificateRefused, "La fecha del comprobante '" + voucherDate +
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

SealAttributes sealAttributes(const xml::Node& root) {
    SealAttributes found;
    for (xml::Node attribute : root.attributes()) {
        const std::string qualified = attribute.nodeName();
        if (qualified == "xmlns" || qualified.rfind("xmlns:", 0) == 0) continue;  // declarations
        const std::string name = attribute.localName();
        if (found.seal.isNull() && sameName(name, "sello")) found.seal = attribute;
        else if (found.certificate.isNull() && sameName(name, "certificado")) found.certificate = attribute;
        else if (found.number.isNull() && sameName(name, "noCertificado")) found.number = attribute;
    }
    std::string missing;
    for (const auto& [node, name] : {std::pair{found.seal, "sello"}, std::pair{found.certificate, "certificado"},
                                     std::pair{found.number, "noCertificado"}})
        if (node.isNull()) missing += std::string(missing.empty() ? "" : ", ") + name;
    if (!missing.empty())
        automation::raise(TemplateIncomplete, "La plantilla XML no escribe en cfdi:Comprobante el atributo " + missing +
                                                  " que el sello requiere; el CFDI no se sella ni se envía");
    return found;
}

void checkComplements(const xml::Node& root, const Document& document, const xml::Stylesheet& stylesheet,
                      const std::string& stylesheetFolder) {
    auto holders = [&](const xml::Node& parent, std::string_view name) {
        for (const xml::Node& child : parent.childNodes())
            if (child.localName() == name && child.namespaceUri() == CfdiNamespace)
                checkCovered(child, stylesheet, stylesheetFolder);
    };
    holders(root, "Complemento");
    if (const xml::Node concepts = cfdiChild(root, "Conceptos"); !concepts.isNull())
        for (const xml::Node& line : concepts.childNodes()) holders(line, "ComplementoConcepto");
    if (hasLocalTaxes(document) && localTaxesComplement(root).isNull())
        automation::raise(ComplementNotCovered,
                          "El documento tiene impuestos locales (trasladados " +
                              runtime::decimalText(document.TotalImpuestoTrasladoLocal, 2) + ", retenidos " +
                              runtime::decimalText(document.TotalImpuestoRetenidoLocal, 2) +
                              ") y el CFDI no lleva el complemento de impuestos locales (implocal:ImpuestosLocales) "
                              "que los declara; sin él su total no cuadra y el CFDI no se sella ni se envía");
}

}  // namespace cfdi::model
