#include "cfd/files/waiting_window.h"

#include <filesystem>
#include <functional>
#include <system_error>

#include "cfd/files/folders.h"
#include "cfd/files/messages.h"
#include "cfd/files/module_document.h"
#include "cfd/files/report_print.h"
#include "cfd/files/server_files.h"
#include "cfd/server_connection.h"
#include "cfd/status_sync.h"
#include "cfd/values.h"
#include "core/data_access.h"
#include "core/diagnostics.h"
#include "core/documents.h"
#include "core/thread_state.h"
#include "platform/fs/windows_path.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui.h"

namespace cfd::files {

namespace {

constexpr const char* FailureTitle = "Error al generar la factura electrónica";
constexpr const char* Operation = "frmeInvoiceRequest.OpenDocument";

// From the template check on, printing skips a failing statement and goes on with the next.
void skippable(const std::function<void()>& statement) {
    try {
        statement();
    } catch (const std::exception& failure) {
        core::logSkippedFailure(Operation, failure);
    }
}

// A template named with a drive or a network share is used as it is; any other name lies in
// the component's folder.
std::string templatePath(const std::string& fileName) {
    if (fileName.find(':') != std::string::npos || fileName.starts_with("\\\\")) return fs::localPath(fileName);
    return componentFolder() + fs::localPath(fileName);
}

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
        // PDF failed: waiting any longer would only fail again.
        if (isLoaded()) timer("Timer1").setEnabled(false);
        ui::inform(describeFailure(failure), caption());
        if (isLoaded()) unload();
    }
}

void FrmeInvoiceRequest::poll() {
    db::Connection* conn = core::hostConnection();
    openServerWhenMissing(conn);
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
        refreshDocumentCFDStatus(conn, DocumentTypeID, DocumentID);
    } else if (status == 3) {
        unload();
        OpenDocument();
    } else if (status == -1) {
        timer("Timer1").setEnabled(false);
        const std::string error =
            core::lookupField(conn, "CFDStatusError", table, key + "=" + std::to_string(DocumentID)).textOr("");
        ui::inform("Hubo un error al generar la factura electrónica:\r\n" + error, FailureTitle);
        unload();
    }
}

void FrmeInvoiceRequest::OpenDocument() {
    db::Connection* conn = core::hostConnection();
    const TemplateChoice choice = chooseTemplate(conn, templateCode(DocumentTypeID), true);
    if (choice.outcome == TemplateChoice::Outcome::NoTemplate) {
        OpenServerPDF();
        return;
    }
    if (choice.fileName.empty()) return;  // cancelled, or a row without a file name

    const std::string source = templatePath(choice.fileName);
    if (!templateFound(source)) return;

    std::string output;
    skippable([&] { output = cfdSubfolder() + core::getCFDFileName(conn, DocumentTypeID, DocumentID, "htm"); });
    ReportRun run;
    skippable([&] { run.database = ReportRun::openHostDatabase(conn); });
    const std::string sql = "SELECT * FROM [Q-ProFormat Invoice] WHERE ID=" + std::to_string(DocumentID);
    skippable([&] { run.report = ReportRun::createReport(); });
    skippable([&] { run.generateReport(sql, source, output); });
    skippable([&] { run.printReport(output); });
}

void FrmeInvoiceRequest::OpenServerPDF() {
    db::Connection* conn = core::hostConnection();
    openServerWhenMissing(conn);
    const std::int32_t entity = businessEntityId(conn);
    const auto file = readServerFile(*openedCFDServerConnection(), "CFDFilePDF", DocumentTypeID, entity, DocumentID);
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
