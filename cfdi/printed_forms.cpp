#include "cfdi/printed_forms.h"

#include <utility>

#include "cfdi/html_to_pdf.h"
#include "cfdi/model/host_services.h"
#include "cfdi/print_cfd.h"
#include "cfdi/stamped_cfdi_form.h"
#include "cfdi/thread_state.h"
#include "core/base64.h"
#include "platform/fs/file_io.h"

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

void printStampedCfdiForm(const model::Document& document) {
    // Where the host's template form is written, and only there.
    if (!isOlderLayout()) return;
    const automation::Bytes cfdi = core::decodeBase64ToBytes(document.RespuestaArchivoXML);
    fs::writeFile(model::documentsFolder() + model::buildCfdFileName(document.DocumentID, "HTML"),
                  stampedCfdiPage(std::string(cfdi.begin(), cfdi.end())));
}

void convertHtmlFormToPdf(const std::string& htmlFile, const std::string& pdfFile) {
    if (steps.convertHtmlToPdf)
        steps.convertHtmlToPdf(htmlFile, pdfFile);
    else
        convertHtmlToPdf(htmlFile, pdfFile);
}

}  // namespace cfdi
