#include "cfd/files/report_print.h"

#include "cfd/files/dialogs/document_type_dialog.h"
#include "cfd/values.h"
#include "core/data_access.h"
#include "core/db_password.h"
#include "core/diagnostics.h"
#include "core/documents.h"
#include "core/thread_state.h"
#include "core/to_number.h"
#include "platform/automation/registry.h"
#include "platform/db/database.h"
#include "platform/ui/form.h"
#include "platform/ui/ui.h"

namespace cfd::files {

using automation::Variant;

namespace {

constexpr std::int16_t ReportLanguage = 3;
constexpr const char* TemplatesTable = "engProformatTemplates";

std::string templateCondition(std::int16_t code) { return "DocumentFormat=1 AND DocumentType=" + std::to_string(code); }

double templateCount(db::Connection* conn, std::int16_t code) {
    return core::toNumber(core::lookupField(conn, "count(TemplateID) as NbrFiles", TemplatesTable, templateCondition(code)));
}

std::vector<Variant> reportArguments(const automation::Variant& database, const std::string& sql,
                                     const std::string& templatePath, const std::string& outputPath) {
    return {database, Variant(sql), Variant(templatePath), Variant(outputPath), Variant(ReportLanguage)};
}

}  // namespace

std::int16_t templateCode(std::int16_t documentType) {
    switch (documentType) {
    case core::DocumentType::Invoice: return 3;
    case core::DocumentType::CreditNote: return 4;
    case core::DocumentType::ChargeNote: return 5;
    default: return 0;
    }
}

std::string templateWord(std::int16_t documentType) {
    switch (documentType) {
    case core::DocumentType::Invoice: return "CFDFactura";
    case core::DocumentType::CreditNote: return "CFDNotaCredito";
    case core::DocumentType::ChargeNote: return "CFDNotaCargo";
    case core::DocumentType::FeeReceipt: return "CFDNotaHonorario";
    default: return {};
    }
}

bool hasPrintTemplate(db::Connection* conn, std::int16_t code) { return templateCount(conn, code) != 0; }

TemplateChoice chooseTemplate(db::Connection* conn, std::int16_t code, bool pointerToDefault) {
    const double count = templateCount(conn, code);
    if (count == 0) return {TemplateChoice::Outcome::NoTemplate, {}};
    if (count == 1)
        return {TemplateChoice::Outcome::Chosen,
                core::lookupField(conn, "FileName", TemplatesTable, templateCondition(code)).textOr("")};

    if (pointerToDefault) ui::setBusyPointer(false);
    auto dialog = ui::defaultInstance<dialogs::FrmCFDDocumentType>();
    auto& list = dialog->comboBox("cboDocumentType");
    {
        auto rows = core::requireConnection(conn).openRecordset("SELECT * FROM engProformatTemplates WHERE " +
                                                                templateCondition(code));
        for (; !rows->eof(); rows->moveNext()) list.addItem(rows->value("TemplateName").textOr(""), rows->value("TemplateID"));
        rows->close();
    }
    if (list.listCount() > 0) list.setListIndex(0);
    dialog->show(ui::Modality::Modal);

    TemplateChoice choice{TemplateChoice::Outcome::Cancelled, {}};
    if (!dialog->Cancelled) {
        // The item data is a TemplateID the list was filled with; it enters the condition as a number.
        const std::int32_t templateId = wholeNumber(dialog->comboBox("cboDocumentType").selectedData());
        choice = {TemplateChoice::Outcome::Chosen,
                  core::lookupField(conn, "FileName", TemplatesTable, "TemplateID=" + std::to_string(templateId)).textOr("")};
    }
    dialog->unload();
    return choice;
}

Variant ReportRun::openHostDatabase(db::Connection* conn) {
    const std::string path = core::requireConnection(conn).dataSource();
    return Variant(db::Database::open(path, false, false, "MS Access" + core::getDBPasswordString("DAO")));
}

automation::ObjectRef ReportRun::createReport() { return automation::createObject("Brantly.Main"); }

ReportRun::~ReportRun() {
    // The component first, then the database. The component keeps its own reference to the last
    // database it was given until its next report.
    report.reset();
    database = Variant();
}

void ReportRun::generateReport(const std::string& sql, const std::string& templatePath, const std::string& outputPath) {
    automation::callByName(Variant(report), "GenerateReport", reportArguments(database, sql, templatePath, outputPath));
}

void ReportRun::openReport(const std::string& file) { automation::callByName(Variant(report), "OpenReport", {Variant(file)}); }

void ReportRun::printReport(const std::string& file) { automation::callByName(Variant(report), "PrintReport", {Variant(file)}); }

std::optional<std::string> ReportRun::getHTML(const std::string& sql, const std::string& templatePath,
                                              const std::string& outputPath) {
    const Variant text =
        automation::callByName(Variant(report), "GetHTML", reportArguments(database, sql, templatePath, outputPath));
    if (text.isEmpty()) return std::nullopt;
    return text.textOr("");
}

}  // namespace cfd::files
