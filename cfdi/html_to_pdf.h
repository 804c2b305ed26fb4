#pragma once
// A document's PDF made from its HTML file by the maker's document service.

#include <string>

namespace cfdi {

// Configuration key of the document service's base address.
inline constexpr const char* ToolsServiceAddressKey = "ToolsServiceAddress";

// Writes the PDF (replacing an existing file) from the HTML file, whose bytes go to the service
// as they are. Any failure (the HTML missing, the service failing, an answer that is empty or
// not a PDF) is shown with its reason under "Error al generar PDF" and no PDF is written.
void convertHtmlToPdf(const std::string& htmlPath, const std::string& pdfPath);

}  // namespace cfdi
