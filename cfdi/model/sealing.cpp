// The local seal of a CFDI 3.2: the filled CFDI checked (seal_checks.h, cfdi_figures.h), the
// original string derived in memory by the configured stylesheet, signed with the issuer's
// key, the seal verified against the issuer's certificate over that same string, and seal,
// certificate and certificate number written into the root element.

#include "cfdi/model/cfdi_figures.h"
#include "cfdi/model/document.h"
#include "cfdi/model/host_services.h"
#include "cfdi/model/local_taxes.h"
#include "cfdi/model/seal_checks.h"
#include "cfdi/model/seal_materials.h"
#include "cfdi/model/stamp_rules.h"
#include "core/busy_host.h"
#include "platform/automation/clerk_words.h"
#include "platform/automation/error.h"
#include "platform/crypto/seal.h"
#include "platform/fs/file_io.h"
#include "platform/fs/windows_path.h"
#include "platform/ui/message_box.h"
#include "platform/xml/document.h"
#include "platform/xml/xslt.h"

namespace cfdi::model {

namespace {

constexpr int NotACfdi = automation::errors::ObjectError + 0x2303;
constexpr int SealNotVerified = automation::errors::ObjectError + 0x2308;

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
        // The root element as written: what "/cfdi:Comprobante" selects, without compiling a path.
        xml::Node root = dom.documentElement();
        if (root.isNull() || root.nodeName() != "cfdi:Comprobante")
            automation::raise(NotACfdi, "El XML no tiene el elemento cfdi:Comprobante");
        if (materials.keepIntermediateFile())
            fs::writeFile(fs::folderPrefix(documentsFolder()) + buildCfdFileName(DocumentID, "XML.A20"),
                          xmlText + "\r\n");
        SealAttributes slots = sealAttributes(root);

        // Nothing is signed with a certificate that cannot vouch for this document, nor with a
        // key that is not the certificate's.
        const crypto::Certificate& certificate = materials.certificate();
        checkCertificate(certificate, attributeOr(cfdiChild(root, "Emisor"), "rfc", RFCEmisor),
                         attributeOr(root, "fecha", FechaExpedicion));
        noCertificado = certificate.number();
        const crypto::PrivateKey& key = materials.key();

        checkCfdiFigures(root);
        const xml::Stylesheet& stylesheet = materials.stylesheet();
        checkComplements(root, *this, stylesheet, materials.stylesheetFolder());
        RespuestaCFDICadenaOriginal = stylesheet.transform(dom);
        showProcessStep(2);

        // The tax authority's rules sign the original string's UTF-8 bytes.
        const std::string& original = RespuestaCFDICadenaOriginal;
        const automation::Bytes signedBytes(original.begin(), original.end());
        RespuestaCFDSello = crypto::sealBytes(key, signedBytes);
        // What the PAC will check, checked first: the seal against the certificate, over the
        // original string just computed.
        if (!certificate.verifyBase64(signedBytes, RespuestaCFDSello))
            automation::raise(SealNotVerified, "El sello no se verifica con el certificado de sello digital " +
                                                   noCertificado + " sobre la cadena original; el CFDI no se envía");
        showProcessStep(3);

        RespuestaCFDCertificado = materials.certificateBase64();
        showProcessStep(4);

        slots.seal.setText(RespuestaCFDSello);
        slots.certificate.setText(RespuestaCFDCertificado);
        // The certificate number goes with the certificate that sealed, whatever the template had.
        slots.number.setText(noCertificado);
        sealedTotal_ = root.getAttribute("total").value_or("");
        return dom.xml();
    } catch (const std::exception& e) {
        // A host out of reach is no failure of the seal: the call or the run tells it once.
        if (core::isHostOutOfReach(e)) throw;
        lastSealFailure() = automation::clerkWords(e);
        ui::messageBox(lastSealFailure(), ui::Buttons::OK, ui::Icon::Information, "Error al generar Anexo20");
        return {};
    }
}

}  // namespace cfdi::model
