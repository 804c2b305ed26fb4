#include <algorithm>
#include <string>

#include "cfdi/model/host_services.h"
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

enum class Phase { Validation, Xml, Send, Answer };

// "yyyy-mm-ddThh:mm:ss" as a date and time: the date part, a blank and the time part.
runtime::Date stampDate(const std::string& fechaTimbrado) {
    const std::string text = fechaTimbrado.substr(0, 10) + " " + (fechaTimbrado.size() > 11 ? fechaTimbrado.substr(11) : "");
    return automation::Variant(text).toDate();
}

void takeStamp(model::Document& document, const Answer& answer) {
    auto result = [&](std::string_view name) { return answer.field(Record::StampFirstResult, name); };
    const std::string fechaTimbrado = result("fechaTimbrado");
    document.RespuestaDateDocument = stampDate(fechaTimbrado);
    document.CFDStatusID = 3;
    document.RespuestaError.clear();
    std::string issued = document.FechaExpedicion;
    std::replace(issued.begin(), issued.end(), 'T', ' ');
    document.RespuestaCFDIFechaExpedicion = issued;
    document.RespuestaCFDICadenaOriginal = result("cadenaOriginal");
    document.RespuestaCFDINumSerieCertificadoSAT = result("certificadoSAT");
    document.RespuestaCFDIFechaCertificacion = fechaTimbrado;
    document.RespuestaCFDITimbreImage = "data:image/gif;base64," + result("qrCode");
    document.RespuestaCFDISelloDigitalSAT = result("selloSAT");
    document.RespuestaCFDIFolioFiscal = result("uuid");
    document.RespuestaCFDINumSerieCertificadoEmisor = document.noCertificado;
    document.RespuestaCFDISelloDigitalEmisor = document.RespuestaCFDSello;
    document.Folio = document.getNextFolio();
}

// The stamped CFDI and its printed forms, named after the stored document.
void writeFiles(model::Document& document, const std::string& stampedBase64) {
    const std::string folder = model::documentsFolder();
    const std::string xmlName = model::buildCfdFileName(document.DocumentID, "XML");
    const std::string base = model::buildCfdFileName(document.DocumentID, "");
    fs::writeBytes(folder + xmlName, core::decodeBase64ToBytes(stampedBase64));
    document.RespuestaArchivoXML = stampedBase64;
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
    case Phase::Xml: outcome = XmlFailed; text = texts::XmlFailed; break;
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
    Phase phase = Phase::Validation;
    std::string stampedBase64;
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
        const std::string cfdi = document.getXml();
        // Sealing has shown its own failure; nothing sealed must not reach the service.
        if (cfdi.empty()) automation::raise(automation::errors::ObjectError, "El XML no pudo formarse");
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

        stampedBase64 = answer.field(Record::StampFirstResult, "cfdiTimbrado");
        takeStamp(document, answer);
        document.save();
    } catch (const std::exception& failure) {
        return failed(document, phase, failure);
    }

    // The CFDI is stamped and stored from here on: a file that cannot be written must not turn
    // it into a failure, or the next run would stamp the same document a second time.
    try {
        writeFiles(document, stampedBase64);
    } catch (const std::exception& failure) {
        // Recorded on the document and shown as the answer-stage error, as before, but the
        // document stays stamped.
        core::logSkippedFailure("SFTimbrar", failure);
        document.RespuestaError = texts::AnswerFailed;
        if (hostContext().showMsg) ui::inform(texts::AnswerFailed, StampTitle);
    }
    progressValue(8);
    progressCaption("Timbrando - Documento timbrado con éxito");
    return Done;
}

}  // namespace cfdi::pac::sf
