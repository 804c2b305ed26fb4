#include "cfdi/run/document_file_open.h"

#include <filesystem>
#include <optional>

#include "cfdi/account_settings.h"
#include "cfdi/document_files.h"
#include "cfdi/html_to_pdf.h"
#include "cfdi/print_cfd.h"
#include "cfdi/settings.h"
#include "cfdi/model/stamp_rules.h"
#include "cfdi/pac/pac_client.h"
#include "cfdi/run/document_tables.h"
#include "cfdi/run/stamped_xml_check.h"
#include "cfdi/run/waiting_stamps.h"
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

// MySuite keeps the files of what it stamped, and says itself when it cannot give one.
bool pacServesFiles(const model::Document& document) { return document.PAC == 1 || document.PAC == 3; }

// A stamped document's XML comes back from where its stamp lives, never from a new stamp: the
// stamp in memory, the host's copy, the record its stamp was stored from (its files step done
// from it), or the file service of the PAC that stamped it. A copy that is not the stamped CFDI
// is passed over.
void restoreStampedXml(const std::string& file, model::Document& document) {
    const std::string& uuid = document.RespuestaCFDIFolioFiscal;
    if (!document.RespuestaArchivoXML.empty()) {
        const automation::Bytes bytes = core::decodeBase64ToBytes(document.RespuestaArchivoXML);
        const std::string inMemory(bytes.begin(), bytes.end());
        if (isStampedCfdi(inMemory, uuid)) return fs::writeFile(file, inMemory);
    }
    const std::string stored = storedStampedXml(document);
    if (isStampedCfdi(stored, uuid)) return fs::writeFile(file, stored);
    if (writeFilesOfStoredStamp(document)) return;
    if (pacServesFiles(document)) downloadFromMySuite("XML", document);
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

// A file that is there but may not be handed out is moved aside, not deleted: the ways of
// bringing a file back write missing files only, and the file stays until a whole, good one is
// in its place.
class SetAside {
public:
    explicit SetAside(std::string path) : path_(std::move(path)), aside_(path_ + ".no-valido") {
        std::error_code ec;
        std::filesystem::rename(path_, aside_, ec);
        if (ec) {
            core::logSkippedFailure("AbrirDocumento",
                                    std::runtime_error("'" + path_ + "' no pudo apartarse: " + ec.message()));
            aside_.clear();
        }
    }
    // Once a good file is in place the one set aside goes; with nothing in its place it goes back.
    ~SetAside() {
        if (aside_.empty()) return;
        std::error_code ec;
        if (std::filesystem::exists(path_, ec)) {
            if (goodInPlace_) std::filesystem::remove(aside_, ec);
        } else {
            std::filesystem::rename(aside_, path_, ec);
        }
        if (ec) core::logSkippedFailure("AbrirDocumento", std::runtime_error("'" + aside_ + "': " + ec.message()));
    }
    SetAside(const SetAside&) = delete;
    SetAside& operator=(const SetAside&) = delete;
    void goodInPlace() { goodInPlace_ = true; }

private:
    std::string path_, aside_;
    bool goodInPlace_ = false;
};

// The way a file of a stamped document comes back, the first that applies: the XML from where
// its stamp lives; the HTML of the component's own format from the print template (shown, when
// the user is opening it); MySuite's own files from MySuite; any other re-created here.
void bringBack(const std::string& fileExtension, model::Document& document, bool preview) {
    if (fileExtension == "XML" && model::isStamped(document))
        return restoreStampedXml(getCFDDocumentsFolder() + buildCFDFileName(document.DocumentID, "XML"), document);
    if (fileExtension == "HTML" && parameterText("CFDHTMLCustomFormat") == "1")
        return printCFD(document, preview ? "Preview" : "JustCreate");
    if (document.PAC == 1) return downloadFromMySuite(fileExtension, document);
    createDocumentFile(fileExtension, document);
}

std::optional<std::string> ready(const std::string& fileExtension, model::Document& document, bool preview) {
    const std::string path = getCFDDocumentsFolder() + buildCFDFileName(document.DocumentID, fileExtension);
    const auto found = unready(path, fileExtension, document);
    if (!found) return std::nullopt;
    std::optional<SetAside> aside;
    if (!found->empty()) aside.emplace(path);
    std::string failed;
    try {
        bringBack(fileExtension, document, preview);
    } catch (const std::exception& failure) {
        core::logSkippedFailure("AbrirDocumento", failure);
        failed = automation::clerkWords(failure);
    }
    const auto still = unready(path, fileExtension, document);
    if (!still) {
        if (aside) aside->goodInPlace();
        return std::nullopt;
    }
    if (!failed.empty()) return failed;
    return still->empty() ? found : still;
}

}  // namespace

std::optional<std::string> readyDocumentFile(const std::string& fileExtension, model::Document& document) {
    return ready(fileExtension, document, false);
}

void completeDocumentFiles(model::Document& document) {
    if (!model::isStamped(document)) return;
    // The printed forms are made here in the older layout only; MySuite renders its own.
    const bool printedForms = isOlderLayout() || document.PAC == 1;
    bool htmlReady = true;
    for (const char* extension : {"XML", "HTML", "PDF"}) {
        const std::string_view kind = extension;
        if (kind != "XML" && !printedForms) continue;
        // The PDF is made from the HTML: without it there is nothing to make it from.
        if (kind == "PDF" && document.PAC != 1 && !htmlReady) continue;
        auto missing = ready(extension, document, false);
        if (kind == "HTML") htmlReady = !missing;
        // A stamped CFDI that nothing here can write again, from a PAC that keeps no files to
        // ask, is told all the same: only that PAC still has it.
        if (missing && missing->empty() && kind == "XML" && !pacServesFiles(document))
            missing = "no está en la carpeta de documentos y no quedó copia de él en este equipo ni en la base de "
                      "datos; obtenga de " + std::string(pac::pacName(document.PAC)) +
                      " el XML de ese UUID y guárdelo como '" + getCFDDocumentsFolder() +
                      buildCFDFileName(document.DocumentID, "XML") + "'";
        if (missing && !missing->empty())
            ui::messageBox("El documento " + std::to_string(document.DocumentID) + " está timbrado (UUID " +
                               document.RespuestaCFDIFolioFiscal + "), pero su archivo " + extension +
                               " no pudo completarse: " + *missing + ". Se intentará de nuevo la próxima vez.",
                           ui::Buttons::OK, ui::Icon::Information, "Archivos del documento");
    }
}

void openDocumentFile(const std::string& fileExtension, model::Document& document) {
    const std::string folder = getCFDDocumentsFolder();
    const std::string name = buildCFDFileName(document.DocumentID, fileExtension);
    const auto reason = ready(fileExtension, document, true);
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
