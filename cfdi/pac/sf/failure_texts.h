#pragma once
// The texts of the stage errors of the stamp and cancel operations (two blanks before
// "(Error 2)" and "(Error 4)" are the service's established wording).

namespace cfdi::pac::sf::texts {

inline constexpr const char* XmlFailed = "Error de generación del XML (Error 1)";
inline constexpr const char* SendFailed = "Problema al enviar al servidor de CFD  (Error 2)";
inline constexpr const char* AnswerFailed = "Problema en la interpretación de la respuesta del servidor de CFD  (Error 4)";

}  // namespace cfdi::pac::sf::texts
