#include "cfdi/run/document_file_open.h"

#include <filesystem>

#include "cfdi/document_files.h"
#include "cfdi/operations.h"
#include "cfdi/print_cfd.h"
#include "cfdi/settings.h"
#include "cfdi/run/html_to_pdf.h"
#include "cfdi/run/pac_dispatch.h"
#include "core/shell_open.h"
#include "platform/automation/error.h"
#include "platform/ui/message_box.h"

namespace cfdi::run {

namespace {

bool fileThere(const std::string& path) { return std::filesystem::is_regular_file(path); }

// The desktop opener has no working folder to resolve a bare name against: the full path goes.
void open(const std::string& folder, const std::string& name) { core::shellOpen("OPEN", folder + name, {}, folder, 1); }

}  // namespace

void openDocumentFile(const std::string& fileExtension, model::Document& document) {
    const std::string folder = getCFDDocumentsFolder();
    const std::string name = buildCFDFileName(document.DocumentID, fileExtension);
    if (fileThere(folder + name)) {
        open(folder, name);
        return;
    }
    if (fileExtension == "HTML" && parameterText("CFDHTMLCustomFormat") == "1") {
        printCFD(document, "Preview");
    } else if (document.PAC == 1) {
        const auto& download = pacClients().mySuiteObtenerArchivo;
        if (!download)
            throw automation::AutomationError(OperationNotAvailable, "La operación MySuiteObtenerArchivo no está disponible");
        download(fileExtension, document);
    } else {
        createDocumentFile(fileExtension, document);
    }
    if (!fileThere(folder + name)) {
        ui::messageBox("No se pudo abrir el archivo '" + folder + name + "'", ui::Buttons::OK, ui::Icon::Information,
                       "Abrir Documento");
        return;
    }
    open(folder, name);
}

void createDocumentFile(const std::string& fileExtension, model::Document& document) {
    if (fileExtension == "XML") {
        if (document.PAC == 2) callPacClient(pacClients().sfTimbrar, "SFTimbrar", document);
        else if (document.PAC == 3) callPacClient(pacClients().mySuiteSoloTimbrar, "MySuiteSoloTimbrar", document);
    } else if (fileExtension == "PDF") {
        const std::string base = getCFDDocumentsFolder() + buildCFDFileName(document.DocumentID, "");
        if (!fileThere(base + "HTML")) printCFD(document, "JustCreate");
        convertHtmlToPdf(base + "HTML", base + "PDF");
    } else if (fileExtension == "HTML") {
        printCFD(document, "JustCreate");
    }
}

}  // namespace cfdi::run
