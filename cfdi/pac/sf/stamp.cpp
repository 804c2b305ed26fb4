#include <algorithm>
#include <string>

#include "cfdi/model/host_services.h"
#include "cfdi/model/stamp_rules.h"
#include "cfdi/pac/sf/client.h"
#include "cfdi/pac/sf/service.h"
#include "core/base64.h"
#include "core/diagnostics.h"
#include "platform/automation/variant.h"
#include "platform/fs/file_io.h"

namespace cfdi::pac::sf {

namespace {

constexpr std::int32_t ServicePac = 2;

// "yyyy-mm-ddThh:mm:ss" as a date and time: the date part, a blank and the time part. A time
// stamp in another form leaves the date as it was (the text itself is kept as the stamp date).
void takeStampDate(model::Document& document, const std::string& fechaTimbrado) {
    const std::string text = fechaTimbrado.substr(0, 10) + " " + (fechaTimbrado.size() > 11 ? fechaTimbrado.substr(11) : "");
    try {
        document.RespuestaDateDocument = automation::Variant(text).toDate();
    } catch (const std::exception& failure) {
        core::logSkippedFailure("SFTimbrar", failure);
    }
}

}  // namespace

SolucionFactible::SolucionFactible() : StampingPacClient(ServicePac, "SFTimbrar", {8, 5, 6, 7, 8}) {}

std::int16_t SolucionFactible::lookUp(model::Document&) { return NotDone; }

void SolucionFactible::fetchFile(const std::string&, const std::filesystem::path&, model::Document&) {}

std::string SolucionFactible::stampRequestText(model::Document& document) { return model::sealedXml(document); }

std::string SolucionFactible::requestStamp(const std::string& cfdi) { return sendExchange(buildExchange("TIMBRAR", cfdi)); }

StampingPacClient::StampWord SolucionFactible::readStampAnswer(const std::string& text) {
    // An answer without its result record cannot be read, whatever its return status says.
    const Answer answer(text);
    const std::string returnStatus = answer.field(Record::StampReturn, "status");
    const std::string resultStatus = answer.field(Record::StampFirstResult, "status");
    if (returnStatus != "200") return {StampWord::Kind::Refused, answer.field(Record::StampReturn, "mensaje")};
    if (resultStatus != "200" && resultStatus != "307")
        return {StampWord::Kind::Refused, answer.field(Record::StampFirstResult, "mensaje")};
    return {StampWord::Kind::Stamp, {}};
}

// What identifies the stamp, read before it is stored; nothing else of the answer is needed
// for that.
void SolucionFactible::takeStamp(model::Document& document, const std::string&, const std::string& text) {
    const Answer answer(text);
    auto result = [&](std::string_view name) { return answer.field(Record::StampFirstResult, name); };
    document.RespuestaCFDIFolioFiscal = result("uuid");
    const std::string fechaTimbrado = result("fechaTimbrado");
    document.RespuestaCFDIFechaCertificacion = fechaTimbrado;
    document.RespuestaCFDINumSerieCertificadoSAT = result("certificadoSAT");
    document.RespuestaCFDISelloDigitalSAT = result("selloSAT");
    document.RespuestaArchivoXML = result("cfdiTimbrado");
    std::string issued = document.FechaExpedicion;
    std::replace(issued.begin(), issued.end(), 'T', ' ');
    document.RespuestaCFDIFechaExpedicion = issued;
    document.RespuestaCFDINumSerieCertificadoEmisor = document.noCertificado;
    document.RespuestaCFDISelloDigitalEmisor = document.RespuestaCFDSello;
    takeStampDate(document, fechaTimbrado);
}

// The stamped CFDI named after the stored document, then the parts of the answer that only the
// printed forms use, and the printed forms.
void SolucionFactible::writeStampedFiles(model::Document& document, const std::string& text, bool) {
    const std::string xmlName = model::buildCfdFileName(document.DocumentID, "XML");
    fs::writeBytes(model::documentsFolder() + xmlName, core::decodeBase64ToBytes(document.RespuestaArchivoXML));
    const Answer answer(text);
    document.RespuestaCFDICadenaOriginal = answer.field(Record::StampFirstResult, "cadenaOriginal");
    document.RespuestaCFDITimbreImage = "data:image/gif;base64," + answer.field(Record::StampFirstResult, "qrCode");
    document.save();
    writePrintedForms(document);
}

std::string SolucionFactible::refusalTitle(const model::Document& document, const std::string& message) const {
    return StampingPacClient::refusalTitle(document, message) + "\r\n" + message;
}

}  // namespace cfdi::pac::sf
