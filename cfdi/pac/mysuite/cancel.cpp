// Cancelling through the full invoicing service.

#include <charconv>

#include "cfdi/pac/failure_texts.h"
#include "cfdi/pac/mysuite/answer.h"
#include "cfdi/pac/mysuite/client.h"
#include "cfdi/pac/mysuite/lookup.h"
#include "cfdi/pac/mysuite/transport.h"
#include "cfdi/pac/progress.h"
#include "core/component.h"
#include "core/diagnostics.h"
#include "platform/automation/clerk_words.h"
#include "platform/automation/error.h"
#include "platform/ui/message_box.h"

namespace cfdi::pac::mysuite {

namespace {

// The message data of an answer about a document cancelled before begins with this marker
// (not searched for: its length is skipped), followed by the cancellation time stamp.
constexpr std::string_view CancelledMarker = "****** Mensaje ****** Fecha de marca de cancelado=";
constexpr int CancelledBeforeCode = 3027;

// The code read as a number, as it is compared with 3027; raises when it is none.
double codeNumber(const std::string& code) {
    const auto first = code.find_first_not_of(' ');
    const auto last = code.find_last_not_of(' ');
    double value = 0;
    if (first == std::string::npos) automation::raise(13, "Type mismatch");
    const char* begin = code.data() + first;
    const char* end = code.data() + last + 1;
    auto [stop, error] = std::from_chars(begin, end, value);
    if (error != std::errc() || stop != end) automation::raise(13, "Type mismatch");
    return value;
}

void markCancelled(model::Document& document, runtime::Date when) {
    document.RespuestaDateCancelled = when;
    document.CFDStatusCancelledID = 3;
    document.RespuestaError.clear();
    progressStep(3, "Cancelando - Documento cancelado con éxito");
}

}  // namespace

std::int16_t MySuiteFullService::cancel(model::Document& document) {
    int stage = 0;
    try {
        if (!document.canCancel()) return 0;

        progressMaximum(3);
        stage = 1;
        progressStep(-1, "Cancelando - Enviando solicitud...");

        std::string uuid = document.RespuestaCFDIFolioFiscal;
        // One lookup at most: a document the service still does not know afterwards is refused.
        for (bool lookUp = false;; lookUp = true) {
            stage = 1;
            if (lookUp) lookUpUuid(document, uuid);
            document.RespuestaMySuiteXML = uuid.empty()
                                               ? mySuiteExchange("CANCEL_XML", document.Serial, document.Folio, "")
                                               : mySuiteExchange("CANCEL_XML", uuid, "", "");
            progressValue(1);
            stage = 3;
            progressStep(-1, "Cancelando - Procesando respuesta...");
            const Answer answer(document.RespuestaMySuiteXML);
            if (!answer.failed()) {
                markCancelled(document, timeStampDate(answer.text(paths::CancelledTimeStamp)));
                return 1;
            }
            const std::string code = answer.text(paths::Code);
            if (!lookUp && code == UnknownDocumentCode) continue;

            if (codeNumber(code) == CancelledBeforeCode && !document.CancelledOn.isEmptyOrNull()) {
                const std::string data = answer.text(paths::Data);
                const std::string stamp = data.size() > CancelledMarker.size()
                                              ? data.substr(CancelledMarker.size(), 19)
                                              : std::string();
                markCancelled(document, timeStampDate(stamp));
                return 1;
            }

            const std::string error = answer.errorText();
            document.RespuestaError = error;
            document.CFDStatusCancelledID = -1;
            progressStep(2, "Cancelando - Enviando reporte...");
            document.reportErrorByMail();
            progressStep(3, "Cancelando - Error en la cancelación");
            ui::messageBox(error, ui::Buttons::OK, ui::Icon::None, core::componentName());
            return 0;
        }
    } catch (const std::exception& failure) {
        std::string message = automation::clerkWords(failure);
        if (stage == 1)
            message = noAnswerText(document.DocumentID, pacName(1), failure) +
                      " Vuelva a cancelarlo cuando haya conexión.";
        if (stage == 3) message = answerFailureText(document.RespuestaMySuiteXML);
        if (stage != 0) core::logSkippedFailure("MySuiteCancelar", failure);
        document.CFDStatusCancelledID = -1;
        document.RespuestaError = message;
        ui::messageBox(message, ui::Buttons::OK, ui::Icon::Information, "Error al momento de cancelar");
        return static_cast<std::int16_t>(stage == 1 ? -2 : stage == 3 ? -4 : 0);
    }
}

}  // namespace cfdi::pac::mysuite
