#include "cfdi/printed_forms.h"

#include <utility>

#include "cfdi/html_to_pdf.h"
#include "cfdi/print_cfd.h"

namespace cfdi {

namespace {
PrintedFormSteps steps;
}  // namespace

void setPrintedFormSteps(PrintedFormSteps replacement) { steps = std::move(replacement); }

void printHtmlForm(const model::Document& document) {
    if (steps.printHtml)
        steps.printHtml(document);
    else
        printCFD(document, "JustCreate");
}

void convertHtmlFormToPdf(const std::string& htmlFile, const std::string& pdfFile) {
    if (steps.convertHtmlToPdf)
        steps.convertHtmlToPdf(htmlFile, pdfFile);
    else
        convertHtmlToPdf(htmlFile, pdfFile);
}

}  // namespace cfdi
