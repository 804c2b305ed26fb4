#include "cfdi/pac/stamping.h"

#include <exception>

#include "cfdi/model/host_services.h"
#include "cfdi/model/stamp_rules.h"
#include "cfdi/pac/failure_texts.h"
#include "cfdi/pac/progress.h"
#include "cfdi/pac/stamp_rules.h"
#include "cfdi/printed_forms.h"
#include "cfdi/thread_state.h"
#include "core/diagnostics.h"
#include "platform/automation/error.h"
#include "platform/ui/message_box.h"

namespace cfdi::pac {

namespace {

constexpr const char* StampTitle = "Error al momento de timbrar";

enum class Stage { Validation, Build, Send, Answer };

std::int16_t outcomeOf(Stage stage) {
    switch (stage) {
    case Stage::Build: return BuildFailed;
    case Stage::Send: return SendFailed;
    case Stage::Answer: return AnswerFailed;
    case Stage::Validation: break;
    }
    return NotDone;
}

// What the user and the stored status are told: a check that failed, or a seal that failed, as
// it stands; any other failure by its stage.
std::string failureText(Stage stage, const std::exception& failure) {
    switch (stage) {
    case Stage::Build:
        return dynamic_cast<const model::SealFailure*>(&failure) ? automation::describeFailure(failure)
                                                                 : texts::BuildFailed;
    case Stage::Send: return texts::SendFailed;
    case Stage::Answer: return texts::AnswerFailed;
    case Stage::Validation: break;
    }
    return automation::describeFailure(failure);
}

}  // namespace

StampingPacClient::StampingPacClient(std::int32_t pac, const char* logName, StampProgress progress)
    : pac_(pac), logName_(logName), progress_(progress) {}

std::string StampingPacClient::refusalTitle(const model::Document& document, const std::string&) const {
    return std::string(StampTitle) + " (DocumentCFDID " + std::to_string(document.DocumentCFDID) + ")";
}

void StampingPacClient::writePrintedForms(const model::Document& document) const {
    const std::string base = model::documentsFolder() + model::buildCfdFileName(document.DocumentID, "");
    progressStep(progress_.files, "Timbrando - Generando archivos...");
    printHtmlForm(document);
    convertHtmlFormToPdf(base + "HTML", base + "PDF");
}

std::int16_t StampingPacClient::refused(model::Document& document, const std::string& message) {
    document.RespuestaError = message;
    document.CFDStatusID = -1;
    progressStep(progress_.files, "Timbrando - Enviando reporte...");
    document.reportErrorByMail();
    progressStep(progress_.done, "Timbrando - Error en el timbrado");
    if (hostContext().showMsg) ui::inform(message, refusalTitle(document, message));
    return NotDone;
}

std::int16_t StampingPacClient::stamp(model::Document& document) {
    if (refuseStampedDocument(document)) return NotDone;
    Stage stage = Stage::Validation;
    try {
        const std::string invalid = document.validData();
        if (!invalid.empty()) {
            ui::inform(invalid, StampTitle);
            document.CFDStatusID = -1;
            document.RespuestaError = "Error de validación - " + invalid;
            return NotDone;
        }
        progressMaximum(progress_.maximum);

        stage = Stage::Build;
        progressStep(-1, "Timbrando - Formando XML...");
        const std::string cfdi = stampRequestText(document);

        stage = Stage::Send;
        progressStep(progress_.built, "Timbrando - Enviando solicitud...");
        document.RespuestaMySuiteXML = requestStamp(cfdi);

        stage = Stage::Answer;
        progressStep(progress_.sent, "Timbrando - Procesando respuesta...");
        const std::string answer = document.RespuestaMySuiteXML;
        if (const auto message = refusal(answer)) return refused(document, *message);

        // From here on the PAC holds a stamp for this sale: it is kept whatever fails.
        if (!keepStamp(document, pac_, answer, [&] { takeStamp(document, cfdi, answer); })) return Done;
        writeStampedFiles(document, answer);
        progressStep(progress_.done, "Timbrando - Documento timbrado con éxito");
        return Done;
    } catch (const std::exception& failure) {
        if (model::isStamped(document)) {
            reportAfterStamp(document, failure, StampTitle);
            return Done;
        }
        if (stage != Stage::Validation) core::logSkippedFailure(logName_, failure);
        document.CFDStatusID = -1;
        document.RespuestaError = failureText(stage, failure);
        if (hostContext().showMsg) ui::inform(document.RespuestaError, StampTitle);
        return outcomeOf(stage);
    }
}

}  // namespace cfdi::pac
