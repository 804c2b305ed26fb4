#include "cfdi/run/document_file_open.h"

#include <filesystem>

#include "cfdi/account_settings.h"
#include "cfdi/document_files.h"
#include "cfdi/html_to_pdf.h"
#include "cfdi/print_cfd.h"
#include "cfdi/settings.h"
#include "cfdi/model/stamp_rules.h"
#include "cfdi/run/document_tables.h"
#include "cfdi/thread_state.h"
#include "core/base64.h"
#include "core/diagnostics.h"
#include "platform/db/recordset.h"
#include "platform/fs/file_io.h"
#include "cfdi/run/pac_clients.h"
#include "core/shell_open.h"
#include "platform/automation/error.h"
#include "platform/ui/message_box.h"

namespace cfdi::run {

namespace {

bool fileThere(const std::string& path) { return std::filesystem::is_regular_file(path); }

// The stamped XML as the host keeps it beside the stamp (the older layout's CFD row); "" when
// there is none.
std::string storedStampedXml(const model::Document& document) {
    db::Connection* conn = hostConnection();
    if (!conn) return {};
    const DocumentTables tables = documentTables(hostContext().dataStructureVersion, document.DocumentTypeID);
    auto row = conn->openRecordset(tables.cfdRowQuery + std::to_string(hostDocumentId(document.DocumentID)),
                                   db::CursorKind::ForwardOnly, db::LockKind::ReadOnly);
    std::string xml;
    if (!row->eof() && row->hasField("CFDFileXML")) xml = row->value("CFDFileXML").textOr("");
    row->close();
    return xml;
}

// The file from MySuite's file service, with the account of the PAC that stamped the document
// for that request only.
void downloadFromMySuite(const std::string& fileExtension, model::Document& document) {
    fetchDocumentFile(fileExtension, document);
}

// A stamped document's XML comes back from where its stamp lives, never from a new stamp: the
// stamp in memory, the host's copy, or the file service of the PAC that stamped it.
void restoreStampedXml(const std::string& file, model::Document& document) {
    if (!document.RespuestaArchivoXML.empty()) {
        fs::writeBytes(file, core::decodeBase64ToBytes(document.RespuestaArchivoXML));
        return;
    }
    const std::string stored = storedStampedXml(document);
    if (!stored.empty()) {
        fs::writeFile(file, stored);
        return;
    }
    if (document.PAC == 1 || document.PAC == 3) downloadFromMySuite("XML", document);
}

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
    // What kept the file from coming back is told in the one message below.
    std::string reason;
    try {
        if (fileExtension == "HTML" && parameterText("CFDHTMLCustomFormat") == "1") {
            printCFD(document, "Preview");
        } else if (document.PAC == 1) {
            downloadFromMySuite(fileExtension, document);
        } else {
            createDocumentFile(fileExtension, document);
        }
    } catch (const std::exception& failure) {
        core::logSkippedFailure("AbrirDocumento", failure);
        reason = automation::describeFailure(failure);
    }
    if (!fileThere(folder + name)) {
        std::string text = "No se pudo abrir el archivo '" + folder + name + "'";
        if (!reason.empty()) text += ": " + reason;
        if (fileExtension == "XML" && model::isStamped(document))
            text += ". El documento ya está timbrado (UUID " + document.RespuestaCFDIFolioFiscal +
                    ") y no se vuelve a timbrar para recuperar su XML.";
        ui::messageBox(text, ui::Buttons::OK, ui::Icon::Information, "Abrir Documento");
        return;
    }
    open(folder, name);
}

void createDocumentFile(const std::string& fileExtension, model::Document& document) {
    if (fileExtension == "XML") {
        restoreStampedXml(getCFDDocumentsFolder() + buildCFDFileName(document.DocumentID, "XML"), document);
    } else if (fileExtension == "PDF") {
        const std::string base = getCFDDocumentsFolder() + buildCFDFileName(document.DocumentID, "");
        if (!fileThere(base + "HTML")) printCFD(document, "JustCreate");
        convertHtmlToPdf(base + "HTML", base + "PDF");
    } else if (fileExtension == "HTML") {
        printCFD(document, "JustCreate");
    }
}

}  // namespace cfdi::run
