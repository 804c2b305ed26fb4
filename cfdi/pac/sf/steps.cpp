#include "cfdi/pac/sf/steps.h"

#include <utility>

#include "cfdi/model/host_services.h"
#include "cfdi/operations.h"
#include "cfdi/pac/sf/client.h"
#include "cfdi/print_cfd.h"
#include "platform/ui/ui.h"

namespace cfdi::pac::sf {

namespace {

// Per thread, as the progress window is.
thread_local ProcessProgress progress;
DocumentFileSteps fileSteps;

}  // namespace

void setProcessProgress(ProcessProgress value) { progress = std::move(value); }

void setDocumentFileSteps(DocumentFileSteps steps) { fileSteps = std::move(steps); }

void progressMaximum(int maximum) {
    if (progress.setMaximum) progress.setMaximum(maximum);
}

void progressCaption(std::string_view caption) {
    if (progress.setCaption) progress.setCaption(caption);
    ui::doEvents();
}

void progressValue(int value) {
    if (progress.setValue)
        progress.setValue(value);
    else
        model::showProcessStep(value);
}

void printHtml(const model::Document& document) {
    if (fileSteps.printHtml)
        fileSteps.printHtml(document);
    else
        printCFD(document, "JustCreate");
}

void convertHtmlToPdf(const std::string& htmlFile, const std::string& pdfFile) {
    if (fileSteps.convertHtmlToPdf)
        fileSteps.convertHtmlToPdf(htmlFile, pdfFile);
    else
        runOperation("ConvertHtmlToPdf", {automation::Variant(htmlFile), automation::Variant(pdfFile)});
}

}  // namespace cfdi::pac::sf
