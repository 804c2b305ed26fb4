#include "cfdi/pac/failure_texts.h"

#include "platform/http/soap_client.h"

namespace cfdi::pac {

std::string answerFailureText(const std::string& answer) {
    const auto fault = http::soapFaultText(answer);
    return fault ? std::string(texts::AnswerFailed) + "\r\n" + *fault : std::string(texts::AnswerFailed);
}

}  // namespace cfdi::pac
