#pragma once
// The printed forms a PAC client writes for a document it has just stamped: the HTML from the
// print template of the document's kind (printCFD "JustCreate") and the PDF the document
// service makes from that HTML. Tests of the PAC clients stand in for the report component and
// the document service through setPrintedFormSteps.

#include <functional>
#include <string>

#include "cfdi/model/document.h"

namespace cfdi {

void printHtmlForm(const model::Document& document);
// The HTML form made from the document's stamped CFDI (RespuestaArchivoXML) rather than from the
// host's figures (stamped_cfdi_form.h), where printHtmlForm would write it. Raises what failed.
void printStampedCfdiForm(const model::Document& document);
// Reports its own failures (convertHtmlToPdf).
void convertHtmlFormToPdf(const std::string& htmlFile, const std::string& pdfFile);

struct PrintedFormSteps {
    std::function<void(const model::Document& document)> printHtml;
    std::function<void(const std::string& htmlFile, const std::string& pdfFile)> convertHtmlToPdf;
};
// Replaces the two steps; empty members go back to the report component and the service.
void setPrintedFormSteps(PrintedFormSteps steps);

}  // namespace cfdi
