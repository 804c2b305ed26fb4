#include "cfdi/pac/failure_texts.h"

#include "platform/automation/clerk_words.h"
#include "platform/http/soap_client.h"

namespace cfdi::pac {

std::string answerFailureText(const std::string& answer) {
    const auto fault = http::soapFaultText(answer);
    return fault ? std::string(texts::AnswerFailed) + "\r\n" + *fault : std::string(texts::AnswerFailed);
}

std::string noAnswerText(std::int32_t documentId, const char* pac, const std::exception& failure) {
    std::string text = std::string(texts::SendFailed) + "\nDocumento " + std::to_string(documentId) +
                       ": no llegó la respuesta de " + pac + ". " + automation::clerkWords(failure);
    if (!text.ends_with('.')) text += '.';
    return text;
}

}  // namespace cfdi::pac
