#pragma once
// The Solución Factible client: stamping and cancelling one document of the model, and the
// issuer's manifest (request, signature and registration). Addresses, namespaces and the
// built-in accounts are values of the component's configuration (cfdi/service_config.h):
// "SFProductionAddress", "SFTestAddress", "SFNamespaceDomain", "SFProductionUser",
// "SFProductionPassword", "SFTestUser", "SFTestPassword". The mode (test or production) is the
// thread's account setting `TestMode`.
//
// Every operation runs on the host's calling thread and blocks it during the exchange.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "cfdi/model/document.h"

namespace cfdi::pac::sf {

// Outcome of one operation on one document.
inline constexpr std::int16_t Done = 1;        // stamped or cancelled
inline constexpr std::int16_t NotDone = 0;     // refused (validation, rule, service) or failed early
inline constexpr std::int16_t XmlFailed = -1;  // building or sealing the CFDI failed
inline constexpr std::int16_t SendFailed = -2;
inline constexpr std::int16_t AnswerFailed = -4;  // reading the answer or storing the result failed

// SFTimbrar: validates, builds and seals the document's CFDI, has it stamped, takes the stamp
// into the document, gives it its next number, stores it and writes its files.
std::int16_t sfTimbrar(model::Document& document);
// SFCancelar: cancels the document's stamped CFDI by its UUID with the issuer's CSD (after the
// cancellation rule, CanCancel, allows it). The result is not stored: that is the run's work.
std::int16_t sfCancelar(model::Document& document);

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
// The FIEL certificate file, Base64; and the signature of the saved manifest. Both raise.
std::string sfCertificadoFIEL();
std::string sfFirmarManifiesto();

// What the stamping and cancelling steps show in the thread's progress window (its process
// row). Unset members show nothing; the bar value goes to the model's progress step by
// default. Each caption is followed by one yield to the message loop.
struct ProcessProgress {
    std::function<void(int maximum)> setMaximum;
    std::function<void(std::string_view caption)> setCaption;
    std::function<void(int value)> setValue;
};
void setProcessProgress(ProcessProgress progress);

// The printed files of a stamped document: its HTML form (PrintCFD "JustCreate") and the PDF
// made from that HTML (ConvertHtmlToPdf, reached through the component's operation table under
// that name with the HTML and PDF paths). Tests replace them; empty members go back to those.
struct DocumentFileSteps {
    std::function<void(const model::Document& document)> printHtml;
    std::function<void(const std::string& htmlFile, const std::string& pdfFile)> convertHtmlToPdf;
};
void setDocumentFileSteps(DocumentFileSteps steps);

}  // namespace cfdi::pac::sf
