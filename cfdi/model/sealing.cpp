// The local seal of a CFDI 3.2: the original string derived by the tax authority's
// stylesheet, signed by the outside signing component with the issuer's key, and the
// certificate, both written into the root element.

#include <cmath>

#include "cfdi/model/document.h"
#include "cfdi/model/host_services.h"
#include "cfdi/model/stamp_rules.h"
#include "core/base64.h"
#include "core/data_access.h"
#include "core/db_password.h"
#include "core/to_number.h"
#include "platform/automation/error.h"
#include "platform/fs/file_io.h"
#include "platform/fs/windows_path.h"
#include "platform/ui/message_box.h"
#include "platform/xml/document.h"
#include "platform/xml/xslt.h"

namespace cfdi::model {

namespace {

using automation::Variant;

constexpr const char* StylesheetName = "cadenaoriginal_3_2.xslt";
// The member of the signing component that signs: (Base64 of the bytes, key file, password).
constexpr automation::DispId SignMember = 2;
constexpr int NotACfdi = automation::errors::ObjectError + 0x2303;

// Where the issuer's seal certificate and key lie, and the key's password in clear (never
// logged or shown: it goes only to the signing component).
struct SealCredentials {
    std::string certificateFile;
    std::string keyFile;
    std::string password;
};

SealCredentials sealCredentials() {
    std::string scrambled;
    SealCredentials credentials;
    if (dataStructureVersion() == 10) {
        db::Connection* conn = hostConnection();
        const double entity = core::toNumber(core::lookupField(
            conn, "BusinessEntityID", "orgBusinessEntity",
            "CFDBusinessEntityID=" + std::to_string(cfdiBusinessEntityId())));
        const std::string where = "BusinessEntityID=" + std::to_string(std::llround(entity));
        credentials.certificateFile = core::lookupField(conn, "CFDCertified", "orgBusinessEntity", where).textOr("");
        credentials.keyFile = core::lookupField(conn, "CFDKey", "orgBusinessEntity", where).textOr("");
        scrambled = core::lookupField(conn, "CFDPassword", "orgBusinessEntity", where).textOr("");
    } else {
        credentials.certificateFile = getParameter("CFDArchivoCER").textOr("");
        credentials.keyFile = getParameter("CFDArchivoKEY").textOr("");
        scrambled = getParameter("CFDCertificatePassword").textOr("");
    }
    credentials.password = core::decodeDBPassword(scrambled);
    return credentials;
}

bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::string describe(const std::exception& e) {
    if (auto* a = dynamic_cast<const automation::AutomationError*>(&e)) return a->description();
    return e.what();
}

}  // namespace

std::string Document::convertirXmlAnexo20(const std::string& xmlText) {
    try {
        // The intermediate file: the filled CFDI as the stylesheet reads it. It is UTF-8, as
        // the CFDI is, so that every character comes back as it went out.
        const std::string intermediate =
            fs::localPath(documentsFolder()) + buildCfdFileName(DocumentID, "XML.A20");
        fs::writeFile(intermediate, xmlText + "\r\n");

        const std::filesystem::path stylesheetFile = componentFolder() / StylesheetName;
        const xml::Stylesheet stylesheet = xml::Stylesheet::fromFile(stylesheetFile);
        RespuestaCFDICadenaOriginal = stylesheet.transform(xml::Document::parseFile(intermediate));
        showProcessStep(2);

        // The tax authority's rules sign the original string's UTF-8 bytes.
        const SealCredentials credentials = sealCredentials();
        const std::string original = RespuestaCFDICadenaOriginal;
        std::vector<Variant> arguments{
            Variant(core::encodeBytesBase64(automation::Bytes(original.begin(), original.end()))),
            Variant(credentials.keyFile), Variant(credentials.password)};
        const automation::ObjectRef signer = createSealSigner();
        if (!signer) automation::raise(automation::errors::CannotCreateObject, "ActiveX component can't create object");
        RespuestaCFDSello = signer->invoke(SignMember, automation::CallKind::Method, arguments).textOr("");
        showProcessStep(3);

        RespuestaCFDCertificado = core::encodeBytesBase64(fs::readBytes(fs::localPath(credentials.certificateFile)));
        showProcessStep(4);

        xml::Document dom = xml::Document::parse(xmlText);
        xml::Node root = dom.node().selectSingleNode("/cfdi:Comprobante");
        if (root.isNull()) automation::raise(NotACfdi, "El XML no tiene el elemento cfdi:Comprobante");
        for (xml::Node attribute : root.attributes()) {
            const std::string qualified = attribute.nodeName();
            if (qualified == "xmlns" || qualified.rfind("xmlns:", 0) == 0) continue;  // declarations
            const std::string name = attribute.localName();
            if (sameName(name, "Sello")) attribute.setText(RespuestaCFDSello);
            else if (sameName(name, "Certificado")) attribute.setText(RespuestaCFDCertificado);
        }
        return dom.xml();
    } catch (const std::exception& e) {
        lastSealFailure() = describe(e);
        ui::messageBox(describe(e), ui::Buttons::OK, ui::Icon::Information, "Error al generar Anexo20");
        return {};
    }
}

}  // namespace cfdi::model
