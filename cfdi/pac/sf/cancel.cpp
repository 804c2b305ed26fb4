#include <string>

#include "cfdi/model/host_services.h"
#include "cfdi/pac/failure_texts.h"
#include "cfdi/pac/progress.h"
#include "cfdi/pac/sf/client.h"
#include "cfdi/pac/sf/service.h"
#include "cfdi/thread_state.h"
#include "core/diagnostics.h"
#include "platform/automation/clerk_words.h"
#include "platform/automation/error.h"
#include "platform/runtime/date.h"
#include "platform/ui/message_box.h"

namespace cfdi::pac::sf {

namespace {

enum class Phase { Rule, Build, Send, Answer };

// Cancelling again is safe: a PAC that cancelled it the first time says so.
constexpr const char* CancelAgain = " Vuelva a cancelarlo cuando haya conexión.";

std::int16_t cancellationRefused(model::Document& document, const std::string& message) {
    document.RespuestaError = message;
    document.CFDStatusCancelledID = -1;
    progressStep(2, "Cancelando - Enviando reporte...");
    document.reportErrorByMail();
    progressStep(3, "Cancelando - Error en la cancelación");
    if (hostContext().showMsg)
        ui::inform(message, "Error al momento de cancelar (documento " +
                                std::to_string(model::hostDocumentId(document.DocumentID)) + ")\r\n" +
                                message);
    return NotDone;
}

std::int16_t cancellationFailed(model::Document& document, Phase phase, const std::exception& failure) {
    std::int16_t outcome = NotDone;
    std::string text;
    switch (phase) {
    case Phase::Rule: text = automation::clerkWords(failure); break;
    case Phase::Build:
        outcome = BuildFailed;
        text = std::string(texts::BuildFailed) + "\nDocumento " + std::to_string(document.DocumentID) +
               ": no se pudo formar la solicitud de cancelación; no se envió. " + automation::clerkWords(failure);
        break;
    case Phase::Send:
        outcome = SendFailed;
        text = noAnswerText(document.DocumentID, pacName(2), failure) + CancelAgain;
        break;
    case Phase::Answer: outcome = AnswerFailed; text = answerFailureText(document.RespuestaMySuiteXML); break;
    }
    if (phase != Phase::Rule) core::logSkippedFailure("SFCancelar", failure);
    document.CFDStatusCancelledID = -1;
    document.RespuestaError = text;
    ui::inform(text, "Error al momento de cancelar");
    return outcome;
}

}  // namespace

std::int16_t SolucionFactible::cancel(model::Document& document) {
    Phase phase = Phase::Rule;
    try {
        // The rule shows its own message.
        if (!document.canCancel()) return NotDone;
        progressMaximum(3);

        phase = Phase::Build;
        const SfExchange request = buildExchange("CANCELAR", document.RespuestaCFDIFolioFiscal);
        phase = Phase::Send;
        progressStep(-1, "Cancelando - Enviando solicitud...");
        document.RespuestaMySuiteXML = sendExchange(request);
        phase = Phase::Answer;
        progressStep(1, "Cancelando - Procesando respuesta...");
        const Answer answer(document.RespuestaMySuiteXML);
        if (answer.field(Record::CancelReturn, "status") != "200")
            return cancellationRefused(document, answer.field(Record::CancelReturn, "mensaje"));

        document.RespuestaDateCancelled = runtime::now();
        document.CFDStatusCancelledID = 3;
        document.RespuestaError.clear();
        progressStep(3, "Cancelando - Documento cancelado con éxito");
        return Done;
    } catch (const std::exception& failure) {
        return cancellationFailed(document, phase, failure);
    }
}

}  // namespace cfdi::pac::sf
