#include "cfdi/after_run.h"

#include "cfdi/document_files.h"
#include "cfdi/settings.h"
#include "cfdi/thread_state.h"
#include "core/shell_open.h"
#include "core/to_number.h"

namespace cfdi {

namespace {

using automation::Variant;

bool appliesToThisRun(const char* modeKey, bool oneDocument) {
    const std::int16_t mode = Variant(core::toNumber(getParameter(modeKey))).toInt();
    return (mode == 1 && oneDocument) || mode == 2;
}

bool flagOn(const char* key) { return core::toNumber(getParameter(key)) != 0; }

}  // namespace

void loadAfterProcessOptions() {
    const bool oneDocument = hostContext().allIds.find(',') == std::string::npos;
    AfterProcessOptions& options = threadState().afterRun;

    const bool open = appliesToThisRun("CFDOpenFilesAfterProcess", oneDocument);
    options.openPdfAfterRun = open && flagOn("CFDOpenPDF");
    options.openHtmlAfterRun = open && flagOn("CFDOpenHTML");
    options.openXmlAfterRun = open && flagOn("CFDOpenXML");

    options.mailAfterRun = appliesToThisRun("CFDEMailFilesAfterProcess", oneDocument);
    options.attachPdf = options.mailAfterRun && flagOn("CFDEmailPDF");
    options.attachHtml = options.mailAfterRun && flagOn("CFDEmailHTML");
    options.attachXml = options.mailAfterRun && flagOn("CFDEmailXML");
}

void afterProcessOpenAndMail(model::Document& document) {
    const AfterProcessOptions& options = threadState().afterRun;
    const std::string folder = getCFDDocumentsFolder();
    const std::string baseName = buildCFDFileName(document.DocumentID, "");

    const std::pair<bool, const char*> files[] = {
        {options.openPdfAfterRun, "PDF"}, {options.openXmlAfterRun, "XML"}, {options.openHtmlAfterRun, "HTML"}};
    for (const auto& [open, extension] : files)
        if (open) core::shellOpen("OPEN", folder + baseName + extension, "", folder, 1);

    if (options.mailAfterRun) document.sendByMail(false);
}

}  // namespace cfdi
