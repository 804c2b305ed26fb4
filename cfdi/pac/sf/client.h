#pragma once
// The Solución Factible client (PAC 2): stamping and cancelling one document of the model, and the
// issuer's manifest (request, signature and registration). Addresses, namespaces and the
// built-in accounts are values of the component's configuration (cfdi/service_config.h):
// "SFProductionAddress", "SFTestAddress", "SFNamespaceDomain", "SFProductionUser",
// "SFProductionPassword", "SFTestUser", "SFTestPassword". The mode (test or production) is the
// thread's account setting `TestMode`.
//
// Every operation runs on the host's calling thread and blocks it during the exchange.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "cfdi/model/document.h"
#include "cfdi/pac/stamping.h"

namespace cfdi::pac::sf {

class SolucionFactible final : public StampingPacClient {
public:
    SolucionFactible();

    // The service has no lookup: nothing is found.
    std::int16_t lookUp(model::Document& document) override;
    // Cancels the document's stamped CFDI by its UUID with the issuer's CSD. 1 cancelled, 0 not
    // allowed or refused, -2/-4 by stage.
    std::int16_t cancel(model::Document& document) override;
    // The service keeps no files: the stamped XML comes back from where the host keeps it.
    void fetchFile(const std::string& extension, const std::filesystem::path& file, model::Document& document) override;

private:
    // Sealed here; the answer carries the stamped CFDI, and the document is numbered here.
    std::string stampRequestText(model::Document& document) override;
    std::string requestStamp(const std::string& cfdi) override;
    // Stamped: return status "200" and first-result status "200", or "307" (stamped before: the
    // answer carries the stamp given then). Any other status is a refusal.
    StampWord readStampAnswer(const std::string& answer) override;
    void takeStamp(model::Document& document, const std::string& cfdi, const std::string& answer) override;
    void writeStampedFiles(model::Document& document, const std::string& answer, bool mayAskThePac) override;
    std::string refusalTitle(const model::Document& document, const std::string& message) const override;
};

// The issuer's data that the manifest request carries, in the order the host gives it.
struct ManifestIssuer {
    std::string razonSocial;
    std::string rfc;
    std::string calle;
    std::string numExt;
    std::string colonia;
    std::string codigoPostal;
    std::string delegacion;
    std::string estado;
    std::string pais;
    std::string email;
};

// SFSolicitarManifiesto: asks for the issuer's manifest and writes "Manifiesto_<RFC>.pdf" and
// "Manifiesto_<RFC>.b64" into the component's folder; true when both were written. Failures
// are shown under "Error al momento de descargar el manifiesto".
bool sfSolicitarManifiesto(const ManifestIssuer& issuer);
// SFRegistrarManifiesto: signs the saved manifest of the host's RFC with the FIEL key and
// registers the signature with the FIEL certificate; true when the service accepted it.
bool sfRegistrarManifiesto();

// SFSolicitud: one exchange with the service ("TIMBRAR", "CANCELAR",
// "RegistraFirmaManifiesto"); gives the answer body (a SOAP fault included). A request that
// cannot be built gives "" after its failure has been shown under "Error del Webservice"; a
// transport failure or an HTTP error status is shown there too and then raised, so that the
// caller fails at sending, not at reading an answer.
std::string sfSolicitud(std::string_view operation, std::string_view argument);
// The same exchange in two steps for a caller that tells its own failures in one box (a stamp
// or a cancellation request): nothing is shown, every failure is raised. Building needs the
// account and, to cancel, the CSD's files; sending gives the answer body (a SOAP fault
// included).
struct SfExchange {
    std::string endpoint;
    std::string soapAction;
    std::string envelope;
};
SfExchange buildExchange(std::string_view operation, std::string_view argument);
std::string sendExchange(const SfExchange& exchange);
// The FIEL certificate file, Base64; and the signature of the saved manifest. Both raise.
std::string sfCertificadoFIEL();
std::string sfFirmarManifiesto();

}  // namespace cfdi::pac::sf
