#include "cfdi/print_cfd.h"

#include <filesystem>
#include <system_error>

#include "cfd/files/dialogs/document_type_dialog.h"
#include "cfd/files/messages.h"
#include "cfd/files/report_print.h"
#include "cfdi/document_files.h"
#include "cfdi/document_kinds.h"
#include "cfdi/thread_state.h"
#include "core/busy_host.h"
#include "core/data_access.h"
#include "core/diagnostics.h"
#include "core/thread_state.h"
#include "core/to_number.h"
#include "platform/automation/clerk_words.h"
#include "platform/automation/error.h"
#include "platform/fs/windows_path.h"
#include "platform/ui/form.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui.h"

namespace cfdi {

namespace {

using automation::Variant;

constexpr const char* TemplatesTable = "engProformatTemplates";
constexpr const char* PrintQuery = "SELECT * FROM [Q-ProFormat Invoice] WHERE ID=";

std::string templateCondition(std::int16_t code) { return "DocumentFormat=1 AND DocumentType=" + std::to_string(code); }

// The template the user picks among the kind's rows, the row marked DefaultTemplate selected
// first (the last such row), else the first row. "" when the user cancels.
std::string chooseAmongTemplates(db::Connection* conn, std::int16_t code) {
    ui::setBusyPointer(false);
    auto dialog = ui::defaultInstance<cfd::dialogs::FrmCFDDocumentType>();
    auto& list = dialog->comboBox("cboDocumentType");
    {
        auto rows = core::requireConnection(conn).openRecordset("SELECT * FROM engProformatTemplates WHERE " +
                                                                templateCondition(code));
        for (; !rows->eof(); rows->moveNext()) {
            const int index = list.addItem(rows->value("TemplateName").textOr(""), rows->value("TemplateID"));
            const Variant isDefault = rows->value("DefaultTemplate");
            if (!isDefault.isEmptyOrNull() && isDefault.toBool()) list.setListIndex(index);
        }
        rows->close();
    }
    if (list.listIndex() == -1 && list.listCount() > 0) list.setListIndex(0);
    dialog->show(ui::Modality::Modal);

    std::string fileName;
    if (!dialog->Cancelled) {
        // The item data is a TemplateID the list was filled with: it enters the condition as a number.
        const std::int32_t templateId = Variant(core::toNumber(list.selectedData())).toLong();
        fileName = core::lookupField(conn, "FileName", TemplatesTable, "TemplateID=" + std::to_string(templateId))
                       .textOr("");
    }
    dialog->unload();
    return fileName;
}

// The template's file name: the kind's word when it has no template row.
std::string templateFileName(db::Connection* conn, const DocumentKind& kind) {
    const double count = core::toNumber(core::lookupField(conn, "count(TemplateID) as NbrFiles", TemplatesTable,
                                                          templateCondition(kind.templateType)));
    if (count == 0) return std::string(kind.printWord);
    if (count == 1)
        return core::lookupField(conn, "FileName", TemplatesTable, templateCondition(kind.templateType)).textOr("");
    return chooseAmongTemplates(conn, kind.templateType);
}

// A name with a drive, a network path or a local absolute path is a full path; any other is
// beside the component.
std::string templatePath(const std::string& fileName) {
    if (fileName.find(':') != std::string::npos || fileName.starts_with("\\\\") || fileName.starts_with("/"))
        return fs::localPath(fileName);
    return fs::folderPrefix(componentFolder()) + fs::localPath(fileName);
}

// Whether the template is there; false after telling the user why not.
bool templateFound(const std::string& path) {
    constexpr const char* Title = "Generación de CFDI";
    std::error_code ec;
    const bool found = std::filesystem::is_regular_file(path, ec);
    if (ec && ec != std::errc::no_such_file_or_directory && ec != std::errc::filename_too_long &&
        ec != std::errc::invalid_argument && ec != std::errc::not_a_directory) {
        ui::inform(ec.message(), Title);
        return false;
    }
    if (!found) {
        ui::inform("Archivo " + path + " no encontrado!", Title);
        return false;
    }
    return true;
}

}  // namespace

void printCFD(const model::Document& document, std::string_view action) {
    if (document.CFDStatusID != 3) {
        ui::inform("El documento seleccionado no ha sido procesado exitosamente y por consecuencia no puede ser impreso",
                   "Generación de impresión");
        return;
    }
    if (!isOlderLayout()) return;
    const DocumentKind* kind = documentKind(hostContext().documentTypeId);
    if (!kind) return;

    db::Connection* conn = hostConnection();
    const std::string fileName = templateFileName(conn, *kind);
    if (fileName.empty()) return;

    // A form that cannot be written is raised with its reason: the caller tells it once, beside
    // what it was doing (opening the file, completing a stamped document's files).
    try {
        const std::string source = templatePath(fileName);
        if (!templateFound(source)) return;
        const std::string output = getCFDDocumentsFolder() + buildCFDFileName(document.DocumentID, "HTML");
        cfd::files::ReportRun run;
        run.database = cfd::files::ReportRun::openHostDatabase(conn);
        run.report = cfd::files::ReportRun::createReport();
        // The saved query holds host rows: the id-range offset of the model's id is taken off.
        run.generateReport(PrintQuery + std::to_string(hostDocumentId(document.DocumentID)), source, output);
        if (action == "Preview") run.openReport(output);
    } catch (const std::exception& failure) {
        // A host out of reach is no failure of the form: the run or the call tells it once.
        if (core::isHostOutOfReach(failure)) throw;
        core::logSkippedFailure("PrintCFD", failure);
        automation::raise(automation::errors::ObjectError,
                          cfd::files::PrintFailedText + automation::clerkWords(failure));
    }
}

}  // namespace cfdi
