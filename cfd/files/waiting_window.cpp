#include "cfd/files/waiting_window.h"

#include <filesystem>
#include <system_error>

#include "cfd/files/folders.h"
#include "cfd/files/messages.h"
#include "cfd/files/module_document.h"
#include "cfd/files/report_print.h"
#include "cfd/files/server_files.h"
#include "cfd/files/template_name.h"
#include "cfd/files_due.h"
#include "cfd/run_notices.h"
#include "cfd/server_connection.h"
#include "cfd/status_sync.h"
#include "cfd/values.h"
#include "core/data_access.h"
#include "core/documents.h"
#include "core/thread_state.h"
#include "platform/automation/clerk_words.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui.h"

namespace cfd::files {

namespace {

constexpr const char* FailureTitle = "Error al generar la factura electrónica";

// Whether the template can be printed from; shows why not.
bool templateFound(const std::string& path) {
    std::error_code ec;
    const bool found = std::filesystem::is_regular_file(path, ec);
    if (found) return true;
    const bool invalidName = ec == std::errc::filename_too_long || ec == std::errc::invalid_argument ||
                             ec == std::errc::no_such_file_or_directory || ec == std::errc::not_a_directory;
    ui::inform(!ec || invalidName ? fileNotFoundText(path) : ec.message(), CfdTitle);
    return false;
}

}  // namespace

FrmeInvoiceRequest::FrmeInvoiceRequest() : ui::Form("frmeInvoiceRequest") { setCaption("Solicitud de factura"); }

void FrmeInvoiceRequest::createControls() {
    add<ui::Label>("lblMsg").setCaption("Conectando al servidor de CFD...");
    auto& timer = add<ui::Timer>("Timer1");
    timer.setInterval(PollInterval);
    timer.setEnabled(false);
    timer.onTick = [this] { Timer1_Timer(); };
}

void FrmeInvoiceRequest::onLoad() {
    PollCount = 0;
    timer("Timer1").setEnabled(true);
}

void FrmeInvoiceRequest::Timer1_Timer() {
    try {
        poll();
    } catch (const std::exception& failure) {
        // Reading the status, pulling the answer, choosing the template or saving the server's
        // PDF failed: waiting any longer would only fail again. A server that could not be opened
        // has said so already.
        if (isLoaded()) timer("Timer1").setEnabled(false);
        const auto* outOfReach = asServerOutOfReach(failure);
        if (!outOfReach || !outOfReach->told()) ui::inform(clerkWords(failure), caption());
        if (isLoaded()) unload();
    }
}

void FrmeInvoiceRequest::poll() {
    db::Connection* conn = core::hostConnection();
    // The server is opened where it is needed (the pull, the server's PDF): an issued document
    // prints from the host's data alone.
    const std::string table = core::getDocumentTableName(DocumentTypeID);
    const std::string key = core::getDocumentKeyField(DocumentTypeID);

    if (PollCount >= PollsPerRound) {
        PollCount = 0;
        timer("Timer1").setEnabled(false);
        if (ui::askYesNo("No se pudo generar la factura electrónica... Desea reintentar?", FailureTitle))
            timer("Timer1").setEnabled(true);
        else
            unload();
        return;
    }

    ++PollCount;
    label("lblMsg").setCaption("Solicitud de respuesta " + std::to_string(PollCount) + " de 10...");
    ui::doEvents();
    const double status = documentStatus(conn, table, key, DocumentID);
    if (status == 2) {
        // Without a company the pull-back reads nothing: waiting would never end.
        if (businessEntityId(conn) == 0) {
            timer("Timer1").setEnabled(false);
            ui::inform(NotRegisteredText, FailureTitle);
            unload();
            return;
        }
        pullDocumentCFDStatus(conn, DocumentTypeID, DocumentID);
    } else if (status == 3) {
        unload();
        bringOwedFiles(hasPrintTemplate(conn, templateCode(DocumentTypeID)));
        OpenDocument();
    } else if (status == -1) {
        timer("Timer1").setEnabled(false);
        const std::string error =
            core::lookupField(conn, "CFDStatusError", table, key + "=" + std::to_string(DocumentID)).textOr("");
        ui::inform("Hubo un error al generar la factura electrónica:\r\n" + error, FailureTitle);
        unload();
    }
}

// Issued: printed as the print road prints it, whether or not its stamp files are in. Files it
// still owes are tried for once first, so that the printout carries its stamp when they can be
// had; when they cannot, that is told once (run_notices.h; a server out of reach in its own box)
// and a printout from a template goes all the same, from the host's data, without becoming the
// document's file (OpenDocument). A kind without a template prints the server's PDF: the box
// then says it is not printed, and nothing else is tried of the server in this call.
void FrmeInvoiceRequest::bringOwedFiles(bool printedFromTemplate) {
    db::Connection* conn = core::hostConnection();
    try {
        if (!filesOwed(core::requireConnection(conn), DocumentTypeID, DocumentID)) return;
        unlessServerOutOfReach(printedFromTemplate ? PrintedFromHostText : NotPrintedWithoutServerText,
                               [&] { refreshDocumentCFDStatus(conn, DocumentTypeID, DocumentID); });
    } catch (const std::exception& failure) {
        note(Notice::FilesNotBroughtIn, DocumentID, clerkWords(failure));
    }
}

void FrmeInvoiceRequest::OpenDocument() {
    db::Connection* conn = core::hostConnection();
    const TemplateChoice choice = chooseTemplate(conn, templateCode(DocumentTypeID), true);
    if (choice.outcome == TemplateChoice::Outcome::NoTemplate) {
        OpenServerPDF();
        return;
    }
    if (choice.outcome == TemplateChoice::Outcome::Cancelled) return;  // the user's own choice
    const auto name = checkedTemplateName(choice.fileName);
    if (!name) return;
    const std::string source = componentFolder() + *name;
    if (!templateFound(source)) return;

    // Whatever stops the printout is told once; the print program starts only on a printout
    // that was written.
    try {
        // The printout becomes the document's file, which openCFD opens from then on, only once
        // the document owes none of its stamp data: one made before would keep showing it
        // without them.
        const bool owing = filesOwed(core::requireConnection(conn), DocumentTypeID, DocumentID);
        const std::string output = owing ? passingPrintoutPath(*name, DocumentTypeID, DocumentID)
                                         : cfdSubfolder() + core::getCFDFileName(conn, DocumentTypeID, DocumentID, "htm");
        ReportRun run;
        run.database = ReportRun::openHostDatabase(conn);
        run.report = ReportRun::createReport();
        run.generateReport("SELECT * FROM [Q-ProFormat Invoice] WHERE ID=" + std::to_string(DocumentID), source, output);
        run.printReport(output);
    } catch (const std::exception& failure) {
        ui::inform(PrintFailedText + clerkWords(failure), CfdTitle);
    }
}

void FrmeInvoiceRequest::OpenServerPDF() {
    db::Connection* conn = core::hostConnection();
    // The rows of company 0 may be any unregistered company's.
    const std::int32_t entity = businessEntityId(conn);
    if (entity == 0) {
        ui::inform(NotRegisteredText, PdfTitle);
        return;
    }
    std::optional<ServerFile> file;
    if (!unlessServerOutOfReach(NotPrintedWithoutServerText,
                                [&] { file = readServerFile(conn, "CFDFilePDF", DocumentTypeID, entity, DocumentID); }))
        return;
    if (!file) {
        ui::inform(NoInformationText, PdfTitle);
        return;
    }
    const std::string folder = cfdDocumentsFolder(conn);
    ensureFolder(folder);
    const std::string name = core::getCFDFileName(conn, DocumentTypeID, DocumentID, "PDF");
    // A row with a folio but no PDF has nothing to write either.
    if (file->withoutFolio() || file->contentMissing()) {
        ui::inform(NoInformationText, PdfTitle);
        return;
    }
    writeWholeFile(folder + name, file->content.toBytes());
    openFile(folder, name);
}

}  // namespace cfd::files
