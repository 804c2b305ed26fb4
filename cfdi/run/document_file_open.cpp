#include "cfdi/run/document_file_open.h"

#include <filesystem>
#include <optional>

#include "cfdi/account_settings.h"
#include "cfdi/document_files.h"
#include "cfdi/html_to_pdf.h"
#include "cfdi/print_cfd.h"
#include "cfdi/settings.h"
#include "cfdi/model/stamp_rules.h"
#include "cfdi/run/document_tables.h"
#include "cfdi/run/stamped_xml_check.h"
#include "cfdi/thread_state.h"
#include "core/base64.h"
#include "core/diagnostics.h"
#include "platform/db/recordset.h"
#include "platform/fs/file_io.h"
#include "cfdi/run/pac_clients.h"
#include "core/shell_open.h"
#include "platform/automation/clerk_words.h"
#include "platform/automation/error.h"
#include "platform/ui/message_box.h"

namespace cfdi::run {

namespace {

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
// stamp in memory, the host's copy, or the file service of the PAC that stamped it. A copy that
// is not the stamped CFDI is passed over.
void restoreStampedXml(const std::string& file, model::Document& document) {
    const std::string& uuid = document.RespuestaCFDIFolioFiscal;
    if (!document.RespuestaArchivoXML.empty()) {
        const automation::Bytes bytes = core::decodeBase64ToBytes(document.RespuestaArchivoXML);
        const std::string inMemory(bytes.begin(), bytes.end());
        if (isStampedCfdi(inMemory, uuid)) return fs::writeFile(file, inMemory);
    }
    const std::string stored = storedStampedXml(document);
    if (isStampedCfdi(stored, uuid)) return fs::writeFile(file, stored);
    if (document.PAC == 1 || document.PAC == 3) downloadFromMySuite("XML", document);
}

// Why a file may not be handed out as it is: nullopt when it may, "" when it is missing. A
// stamped document's XML must hold its stamped CFDI: an empty, cut or foreign file is no copy of
// the stamp.
std::optional<std::string> unready(const std::string& path, const std::string& fileExtension,
                                   const model::Document& document) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return "";
    if (fileExtension != "XML" || !model::isStamped(document)) return std::nullopt;
    try {
        if (isStampedCfdi(fs::readFile(path), document.RespuestaCFDIFolioFiscal)) return std::nullopt;
    } catch (const std::exception& failure) {
        return automation::clerkWords(failure);
    }
    return "no contiene el CFDI timbrado del documento";
}

// The desktop opener has no working folder to resolve a bare name against: the full path goes.
void open(const std::string& folder, const std::string& name) { core::shellOpen("OPEN", folder + name, {}, folder, 1); }

}  // namespace

std::optional<std::string> readyDocumentFile(const std::string& fileExtension, model::Document& document) {
    const std::string path = getCFDDocumentsFolder() + buildCFDFileName(document.DocumentID, fileExtension);
    const auto found = unready(path, fileExtension, document);
    if (!found) return std::nullopt;
    // A file that is there but is no copy of the stamp goes first: the file services bring back
    // missing files only. (Should it stay, the check below still keeps it from being handed out.)
    std::error_code ec;
    if (!found->empty()) std::filesystem::remove(path, ec);
    std::string failed;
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
        failed = automation::clerkWords(failure);
    }
    const auto still = unready(path, fileExtension, document);
    if (!still) return std::nullopt;
    if (!failed.empty()) return failed;
    return still->empty() ? found : still;
}

void openDocumentFile(const std::string& fileExtension, model::Document& document) {
    const std::string folder = getCFDDocumentsFolder();
    const std::string name = buildCFDFileName(document.DocumentID, fileExtension);
    const auto reason = readyDocumentFile(fileExtension, document);
    if (reason) {
        std::string text = "No se pudo abrir el archivo '" + folder + name + "'";
        if (!reason->empty()) text += ": " + *reason;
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
        if (!std::filesystem::is_regular_file(base + "HTML")) printCFD(document, "JustCreate");
        convertHtmlToPdf(base + "HTML", base + "PDF");
    } else if (fileExtension == "HTML") {
        printCFD(document, "JustCreate");
    }
}

}  // namespace cfdi::run
