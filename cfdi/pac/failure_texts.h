#pragma once
// The texts of the stage errors of a stamp or a cancellation, as the user and the stored status
// see them (two blanks before "(Error 2)" and "(Error 4)" are the established wording); the
// cause goes to the diagnostic log.

namespace cfdi::pac::texts {

inline constexpr const char* BuildFailed = "Error de generación del XML (Error 1)";
inline constexpr const char* SendFailed = "Problema al enviar al servidor de CFD  (Error 2)";
inline constexpr const char* AnswerFailed = "Problema en la interpretación de la respuesta del servidor de CFD  (Error 4)";

}  // namespace cfdi::pac::texts
