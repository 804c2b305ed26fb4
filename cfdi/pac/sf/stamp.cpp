#include <algorithm>
#include <string>

#include "cfdi/model/host_services.h"
#include "cfdi/model/stamp_rules.h"
#include "cfdi/pac/sf/client.h"
#include "cfdi/pac/sf/failure_texts.h"
#include "cfdi/pac/sf/service.h"
#include "cfdi/pac/sf/steps.h"
#include "cfdi/thread_state.h"
#include "core/base64.h"
#include "core/diagnostics.h"
#include "platform/automation/error.h"
#include "platform/automation/variant.h"
#include "platform/fs/file_io.h"
#include "platform/ui/message_box.h"

namespace cfdi::pac::sf {

namespace {

constexpr const char* StampTitle = "Error al momento de timbrar";
constexpr std::int32_t ServicePac = 2;

enum class Phase { Validation, Xml, Send, Answer };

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

// What identifies the stamp, read before it is stored; nothing else of the answer is needed
// for that.
void takeStamp(model::Document& document, const Answer& answer) {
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
    document.Folio = document.getNextFolio();
}

// The parts of the answer that only the printed forms use.
void takePrintedParts(model::Document& document, const Answer& answer) {
    document.RespuestaCFDICadenaOriginal = answer.field(Record::StampFirstResult, "cadenaOriginal");
    document.RespuestaCFDITimbreImage = "data:image/gif;base64," + answer.field(Record::StampFirstResult, "qrCode");
    document.save();
}

// The stamped CFDI and its printed forms, named after the stored document.
void writeXmlFile(const model::Document& document) {
    const std::string xmlName = model::buildCfdFileName(document.DocumentID, "XML");
    fs::writeBytes(model::documentsFolder() + xmlName, core::decodeBase64ToBytes(document.RespuestaArchivoXML));
}

void writePrintedForms(model::Document& document) {
    const std::string folder = model::documentsFolder();
    const std::string base = model::buildCfdFileName(document.DocumentID, "");
    progressValue(7);
    progressCaption("Timbrando - Generando archivos...");
    printHtml(document);
    convertHtmlToPdf(folder + base + "HTML", folder + base + "PDF");
}

std::int16_t refused(model::Document& document, const std::string& message) {
    document.RespuestaError = message;
    document.CFDStatusID = -1;
    progressValue(7);
    progressCaption("Timbrando - Enviando reporte...");
    document.reportErrorByMail();
    progressValue(8);
    progressCaption("Timbrando - Error en el timbrado");
    if (hostContext().showMsg)
        ui::inform(message, "Error al momento de timbrar (DocumentCFDID " + std::to_string(document.DocumentCFDID) +
                                ")\r\n" + message);
    return NotDone;
}

std::int16_t failed(model::Document& document, Phase phase, const std::exception& failure) {
    std::int16_t outcome = NotDone;
    std::string text;
    switch (phase) {
    case Phase::Validation: text = automation::describeFailure(failure); break;
    case Phase::Xml:
        outcome = XmlFailed;
        // A seal that failed is the document's error as it stands; anything else has the stage text.
        text = dynamic_cast<const model::SealFailure*>(&failure) ? automation::describeFailure(failure) : texts::XmlFailed;
        break;
    case Phase::Send: outcome = SendFailed; text = texts::SendFailed; break;
    case Phase::Answer: outcome = AnswerFailed; text = texts::AnswerFailed; break;
    }
    if (phase != Phase::Validation) core::logSkippedFailure("SFTimbrar", failure);
    document.CFDStatusID = -1;
    document.RespuestaError = text;
    if (hostContext().showMsg) ui::inform(text, StampTitle);
    return outcome;
}

}  // namespace

std::int16_t sfTimbrar(model::Document& document) {
    if (model::refuseStampedDocument(document)) return NotDone;
    Phase phase = Phase::Validation;
    try {
        const std::string invalid = document.validData();
        if (!invalid.empty()) {
            ui::inform(invalid, StampTitle);
            document.CFDStatusID = -1;
            document.RespuestaError = "Error de validación - " + invalid;
            return NotDone;
        }
        progressMaximum(8);

        phase = Phase::Xml;
        progressCaption("Timbrando - Formando XML...");
        const std::string cfdi = model::sealedXml(document);
        progressValue(5);

        phase = Phase::Send;
        progressCaption("Timbrando - Enviando solicitud...");
        document.RespuestaMySuiteXML = sfSolicitud("TIMBRAR", cfdi);
        progressValue(6);

        phase = Phase::Answer;
        progressCaption("Timbrando - Procesando respuesta...");
        const Answer answer(document.RespuestaMySuiteXML);
        const std::string returnStatus = answer.field(Record::StampReturn, "status");
        const std::string resultStatus = answer.field(Record::StampFirstResult, "status");
        if (returnStatus != "200")
            return refused(document, answer.field(Record::StampReturn, "mensaje"));
        if (resultStatus != "200" && resultStatus != "307")
            return refused(document, answer.field(Record::StampFirstResult, "mensaje"));

        // From here on the service holds a stamp for this sale: it is kept whatever fails.
        if (!model::keepStamp(document, ServicePac, document.RespuestaMySuiteXML, [&] { takeStamp(document, answer); }))
            return Done;
        writeXmlFile(document);
        takePrintedParts(document, answer);
        writePrintedForms(document);
    } catch (const std::exception& failure) {
        if (!model::isStamped(document)) return failed(document, phase, failure);
        model::reportAfterStamp(document, failure, StampTitle);
        return Done;
    }
    progressValue(8);
    progressCaption("Timbrando - Documento timbrado con éxito");
    return Done;
}

}  // namespace cfdi::pac::sf
