#include "cfd/files/printed_forms.h"

#include <optional>

#include "cfd/files/dialogs/invoice_dialog.h"
#include "cfd/files/error_message.h"
#include "cfd/files/folders.h"
#include "cfd/files/messages.h"
#include "cfd/files/module_document.h"
#include "cfd/files/outlook_mail.h"
#include "cfd/files/report_print.h"
#include "cfd/files/stamp_values.h"
#include "cfd/files/template_name.h"
#include "cfd/server_connection.h"
#include "cfd/status_sync.h"
#include "core/cls_main.h"
#include "core/data_access.h"
#include "core/documents.h"
#include "core/thread_state.h"
#include "core/to_number.h"
#include "platform/automation/error.h"
#include "platform/ui/form.h"
#include "platform/ui/message_box.h"

namespace cfd::files {

namespace {

constexpr double Done = 3;
constexpr double Failed = -1;
constexpr double HandedOver = 2;

std::string printQuery(std::int32_t documentId) {
    return "SELECT * FROM [Q-CFD Invoice Print] WHERE ID=" + std::to_string(documentId);
}

bool templateMissing(const std::string& path) {
    if (fileExists(path)) return false;
    ui::inform(fileNotFoundText(path), CfdTitle);
    return true;
}

// Unloads frmCFDInvoice however the operation ends.
struct CloseWhenDone {
    std::shared_ptr<dialogs::FrmCFDInvoice> dialog;
    ~CloseWhenDone() {
        try {
            dialog->unload();
        } catch (...) {
            // Unloading a window that refuses nothing cannot fail.
        }
    }
};

void mailDocument(ReportRun& run, const std::string& sql, const std::string& templatePath, const std::string& output,
                  db::Connection* conn, double clientId) {
    const auto body = run.getHTML(sql, templatePath, output);
    if (!body) return;  // the report component has shown why there is nothing to send
    const std::string address =
        core::lookupField(conn, "Email", "tvClients", "ClientID=" + std::to_string(static_cast<long long>(clientId)))
            .textOr("");
    const auto answer = ui::inputBox("Email cliente", "Envio de comprobante", address);
    if (answer && !answer->empty()) sendMailOutlook("Comprobante Fiscal", *answer, "", "", *body, "");
}

// The document's status brought back from the server. A document the host holds as done needs
// only the host's data to print: when the server cannot be reached, the box that says so adds
// that it prints all the same (`printsFromHost`: its template is at hand), and the host's status
// stands.
void refreshBeforePrinting(db::Connection* conn, std::int16_t documentTypeId, std::int32_t documentId,
                           bool printsFromHost) {
    const auto refresh = [&] { refreshDocumentCFDStatus(conn, documentTypeId, documentId); };
    if (printsFromHost)
        unlessServerOutOfReach(PrintedFromHostText, refresh);
    else
        refresh();
}

// The template file a document of the kind prints with, in the component's folder; nothing when
// there is none (after saying why) or the user cancelled the choice.
std::optional<std::string> printTemplate(db::Connection* conn, std::int16_t documentTypeId) {
    std::string fileName = templateWord(documentTypeId);
    const TemplateChoice choice = chooseTemplate(conn, templateCode(documentTypeId), false);
    switch (choice.outcome) {
    case TemplateChoice::Outcome::NoTemplate:
        ui::inform("no hay formato HTML definido para impresión", "Impresión");
        break;
    case TemplateChoice::Outcome::Chosen: fileName = choice.fileName; break;
    case TemplateChoice::Outcome::Cancelled: return std::nullopt;
    }
    const auto name = checkedTemplateName(fileName);
    if (!name || templateMissing(componentFolder() + *name)) return std::nullopt;
    return name;
}

}  // namespace

void createCFDHTML(core::ClsMain& self) {
    db::Connection* conn = core::hostConnection();
    const std::string allIds = core::threadState().allIds;
    if (allIds.empty()) {
        ui::inform(SelectOneText, "Generación de HTML");
        return;
    }
    if (allIds.find(',') != std::string::npos) {
        ui::inform(OnlyOneText, "Generación de HTML");
        return;
    }
    const auto selected = singleSelection(allIds, "Generación de HTML");
    if (!selected) return;
    const std::int32_t id = *selected;
    const ModuleTable module = moduleTable(conn, self.moduleId());
    if (documentStatus(conn, module, id) != Done) {
        ui::inform("El documento seleccionado debe de ser válido para generar el archivo de impresión",
                   "Generación de impresión");
        return;
    }

    CloseWhenDone close{ui::defaultInstance<dialogs::FrmCFDInvoice>()};
    close.dialog->show(ui::Modality::Modal);
    const std::string action = close.dialog->Action;
    if (action.empty()) return;

    const double clientId = core::toNumber(core::lookupField(conn, "ClientID", module.table, module.condition(id)));
    refreshStampValues(conn, module.table, module.key, id, "El documento seleccionado no tiene XML");

    const std::int16_t documentType = documentTypeOfTable(conn, module.table, id).value_or(0);
    const std::string word = templateWord(documentType);
    const std::string source = componentFolder() + word + ".htm";
    if (templateMissing(source)) return;
    const std::string output = passingPrintoutPath(word, documentType, id);

    ReportRun run;
    run.database = ReportRun::openHostDatabase(conn);
    run.report = ReportRun::createReport();
    const std::string sql = printQuery(id);
    if (action == "Preview") {
        run.generateReport(sql, source, output);
        run.openReport(output);
    } else if (action == "Print") {
        run.generateReport(sql, source, output);
        run.printReport(output);
    } else if (action == "SendMail") {
        mailDocument(run, sql, source, output, conn, clientId);
    }
}

void printCFDHTML(core::ClsMain& self, std::int16_t documentTypeId, std::int32_t documentId) {
    const auto* info = core::documentTypeInfo(documentTypeId);
    if (!info)
        automation::raise(automation::errors::InvalidCall,
                          "Tipo de documento no válido para imprimir: " + std::to_string(documentTypeId));
    db::Connection* conn = core::hostConnection();
    const std::string table(info->table), key(info->keyField);

    // A document the host holds as done prints from the host's data: its template is settled
    // first, so that a box about the server promises a printout only when there is one to come.
    std::optional<std::string> name;
    if (documentStatus(conn, table, key, documentId) == Done) {
        name = printTemplate(conn, documentTypeId);
        if (!name) return;
    }
    double status = 0;
    for (;;) {
        refreshBeforePrinting(conn, documentTypeId, documentId, name.has_value());
        status = documentStatus(conn, table, key, documentId);
        if (status == Failed) {
            ui::inform("Hubo un error al generar la factura", "Error de generación de comprobante");
            core::ClsMain::setAllIds(std::to_string(documentId));
            self.setModuleId(info->module);
            showCFDErrorMessage(conn, self.moduleId(), core::threadState().allIds);
            return;
        }
        if (status != HandedOver) break;
        // Without a company the pull reads nothing: asking again would never end otherwise.
        if (businessEntityId(conn) == 0) {
            ui::inform(NotRegisteredText, "Error de generación de comprobante");
            return;
        }
        if (!ui::askYesNo("El comprobante esta en proceso de firma digital. Desea reintentar?", "En proceso")) return;
    }
    if (status != Done) return;

    refreshStampValues(conn, table, key, documentId, "El documento no tiene XML");

    if (!name) name = printTemplate(conn, documentTypeId);
    if (!name) return;
    const std::string source = componentFolder() + *name;
    const std::string output = passingPrintoutPath(*name, documentTypeId, documentId);

    ReportRun run;
    run.database = ReportRun::openHostDatabase(conn);
    run.report = ReportRun::createReport();
    run.generateReport(printQuery(documentId), source, output);
    run.printReport(output);
}

}  // namespace cfd::files
