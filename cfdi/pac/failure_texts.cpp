#include "cfdi/pac/failure_texts.h"

#include "platform/automation/clerk_words.h"
#include "platform/http/request.h"
#include "platform/http/soap_client.h"

namespace cfdi::pac {

std::string answerFailureText(const std::string& answer) {
    const auto fault = http::soapFaultText(answer);
    return fault ? std::string(texts::AnswerFailed) + "\r\n" + *fault : std::string(texts::AnswerFailed);
}

std::string unreadableAnswerText(std::int32_t documentId, const char* pac, const std::string& answer) {
    const auto fault = http::soapFaultText(answer);
    return automation::asSentence(std::string(texts::AnswerFailed) + "\nDocumento " + std::to_string(documentId) +
                                  ": " + (fault ? std::string(pac) + " respondió con un error: " + *fault
                                                : "la respuesta de " + std::string(pac) + " no pudo leerse"));
}

std::string noAnswerText(std::int32_t documentId, const char* pac, const std::exception& failure) {
    // A request that never left (refused before sending, no connection) is not said to have
    // gone unanswered.
    const std::string what = http::requestNeverLeft(failure) ? std::string(": la solicitud no se envió a ")
                                                             : std::string(": no llegó la respuesta de ");
    return automation::asSentence(std::string(texts::SendFailed) + "\nDocumento " + std::to_string(documentId) + what +
                                  pac + ". " + automation::clerkWords(failure));
}

}  // namespace cfdi::pac
