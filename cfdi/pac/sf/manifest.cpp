#include <filesystem>
#include <string>
#include <vector>

#include "cfdi/model/host_services.h"
#include "cfdi/pac/sf/client.h"
#include "cfdi/pac/sf/envelopes.h"
#include "cfdi/pac/sf/issuer_files.h"
#include "cfdi/pac/sf/service.h"
#include "cfdi/pac/sf/transport.h"
#include "cfdi/thread_state.h"
#include "core/base64.h"
#include "core/diagnostics.h"
#include "platform/automation/clerk_words.h"
#include "platform/automation/error.h"
#include "platform/automation/object.h"
#include "platform/fs/file_io.h"
#include "platform/ui/message_box.h"

namespace cfdi::pac::sf {

namespace {

constexpr const char* ManifestTitle = "Error al momento de descargar el manifiesto";
constexpr automation::DispId SignMember = 2;

// The manifest files lie beside the component, named after the issuer's RFC. The RFC comes from
// the host: one that would lead the name out of the folder is refused.
std::filesystem::path manifestFile(const std::string& rfc, std::string_view extension) {
    if (rfc.find_first_of(std::string_view("/\\\0", 3)) != std::string::npos)
        automation::raise(automation::errors::ObjectError, "El RFC no puede formar el nombre del manifiesto: " + rfc);
    return model::componentFolder() / ("Manifiesto_" + rfc + std::string(extension));
}

// The saved manifest of the RFC as one text: its lines joined without their breaks.
std::string savedManifest(const std::string& rfc) {
    const std::string text = fs::readFile(manifestFile(rfc, ".b64"));
    std::string joined;
    joined.reserve(text.size());
    for (char c : text)
        if (c != '\r' && c != '\n') joined += c;
    return joined;
}

// What a failed exchange shows: the service's own message when it gave one, else the failure.
std::string reasonOf(const std::string& mensaje, const std::exception& failure) {
    return mensaje.empty() ? automation::clerkWords(failure) : mensaje;
}

}  // namespace

bool sfSolicitarManifiesto(const ManifestIssuer& issuer) {
    std::string mensaje;
    try {
        const Account account = useModeAccount();
        const std::filesystem::path pdf = manifestFile(issuer.rfc, ".pdf");
        const std::filesystem::path b64 = manifestFile(issuer.rfc, ".b64");
        std::string answerText;
        try {
            answerText = postEnvelope(utilitiesEndpoint(), utilitiesNamespace(), manifestEnvelope(account, issuer));
        } catch (const std::exception& failure) {
            // No answer came: what went wrong is all there is to show.
            core::logSkippedFailure("SFSolicitarManifiesto", failure);
            ui::inform(automation::clerkWords(failure), ManifestTitle);
            return false;
        }
        const Answer answer(answerText);
        if (answer.field(Record::ManifestReturn, "status") != "200") {
            mensaje = answer.field(Record::ManifestReturn, "mensaje");
            ui::inform(mensaje, ManifestTitle);
            return false;
        }
        const std::string content = answer.field(Record::ManifestReturn, "manifiestoContent");
        fs::writeBytes(pdf, core::decodeBase64ToBytes(content));
        fs::writeFile(b64, content + "\r\n");
        return true;
    } catch (const std::exception& failure) {
        core::logSkippedFailure("SFSolicitarManifiesto", failure);
        ui::inform(reasonOf(mensaje, failure), ManifestTitle);
        return false;
    }
}

bool sfRegistrarManifiesto() {
    std::string text;
    try {
        text = sfSolicitud("RegistraFirmaManifiesto", "");
    } catch (const std::exception& failure) {
        // No answer came, and the exchange has shown why ("Error del Webservice").
        core::logSkippedFailure("SFRegistrarManifiesto", failure);
        return false;
    }
    // An exchange that could not be formed has shown why too, and answers nothing.
    if (text.empty()) return false;
    try {
        const Answer answer(text);
        if (answer.field(Record::RegistrationReturn, "status") == "200") return true;
        ui::inform(answer.field(Record::RegistrationReturn, "mensaje"), ManifestTitle);
        return false;
    } catch (const std::exception& failure) {
        core::logSkippedFailure("SFRegistrarManifiesto", failure);
        ui::inform(automation::clerkWords(failure), ManifestTitle);
        return false;
    }
}

std::string sfCertificadoFIEL() { return fileBase64(fielFiles().certificatePath); }

std::string sfFirmarManifiesto() {
    const IssuerFiles fiel = fielFiles();
    std::vector<automation::Variant> arguments{automation::Variant(savedManifest(hostContext().rfc)),
                                               automation::Variant(fiel.keyPath), automation::Variant(fiel.password)};
    const automation::ObjectRef signer = model::createSealSigner();
    if (!signer) automation::raise(automation::errors::CannotCreateObject, "ActiveX component can't create object");
    return signer->invoke(SignMember, automation::CallKind::Method, arguments).textOr("");
}

}  // namespace cfdi::pac::sf
