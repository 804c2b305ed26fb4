#pragma once
// Message texts and titles that several CFD file operations show alike.

#include <string>

namespace cfd::files {

inline constexpr const char* NotRegisteredText =
    "No esta dado de alto como cliente en el servidor de facturas electrónicas";
inline constexpr const char* NoInformationText = "No hay información para generar el archivo";
inline constexpr const char* SelectOneText = "Tiene que seleccionar un documento";
inline constexpr const char* OnlyOneText = "Solo puede generar un documento a la vez";
inline constexpr const char* MustBeValidPdfText = "El documento seleccionado debe de ser válido para generar el archivo PDF";

inline constexpr const char* NoTemplateFileText = "La plantilla de impresión no tiene nombre de archivo";
inline constexpr const char* PrintFailedText = "No se pudo imprimir el documento: ";
// Added to the box of a CFD server that cannot be reached when an issued document prints all the same.
inline constexpr const char* PrintedFromHostText =
    "El documento se imprime con los datos que ya guarda el sistema, sin lo que el servidor pudiera tener de nuevo.";
// The same for a document that prints from the server's PDF (its kind has no print template).
inline constexpr const char* NotPrintedWithoutServerText =
    "El documento no se imprimió: se imprime con el PDF que guarda el servidor. Vuelva a abrirlo cuando el servidor "
    "responda.";

inline constexpr const char* PdfTitle = "Generación de PDF";
inline constexpr const char* XmlTitle = "Generación de XML";
inline constexpr const char* CfdTitle = "Generación de CFD";

// "Archivo <path> no encontrado!"
inline std::string fileNotFoundText(const std::string& path) { return "Archivo " + path + " no encontrado!"; }

}  // namespace cfd::files
