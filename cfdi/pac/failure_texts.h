#pragma once
// The texts of the stage errors of a stamp or a cancellation, as the user and the stored status
// see them (two blanks before "(Error 2)" and "(Error 4)" are the established wording); the
// cause goes to the diagnostic log.

#include <cstdint>
#include <exception>
#include <string>

namespace cfdi::pac {

namespace texts {

inline constexpr const char* BuildFailed = "Error de generación del XML (Error 1)";
inline constexpr const char* SendFailed = "Problema al enviar al servidor de CFD  (Error 2)";
inline constexpr const char* AnswerFailed = "Problema en la interpretación de la respuesta del servidor de CFD  (Error 4)";

}  // namespace texts

// The text of an answer that could not be read: the stage error, and on the next line the
// PAC's own words when the answer is a SOAP fault.
std::string answerFailureText(const std::string& answer);

// The same of a stamp request: the stage error, and on the next line the document, the PAC and,
// when the answer is a SOAP fault, the PAC's own words. The caller adds what happens next.
std::string unreadableAnswerText(std::int32_t documentId, const char* pac, const std::string& answer);

// The text of a request whose answer never came: the stage error, and on the next line the
// document, the PAC, whether the request was sent at all, and what the transport met, in the
// clerk's words. The caller adds what happens next.
std::string noAnswerText(std::int32_t documentId, const char* pac, const std::exception& failure);

}  // namespace cfdi::pac
