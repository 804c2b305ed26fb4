#pragma once
// Printed forms of CFD documents through the report component "Brantly.Main", which is created
// by program identifier for every print and called by member name, and the choice of the
// print template in engProformatTemplates.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/automation/object.h"
#include "platform/automation/variant.h"
#include "platform/db/connection.h"

namespace cfd::files {

// The print template's DocumentType code of a document type: 3 invoice, 4 credit note, 5 charge
// note, 0 fee receipt (and anything else).
std::int16_t templateCode(std::int16_t documentType);

// The word that names a document type's template and begins its printout's name:
// "CFDFactura", "CFDNotaCredito", "CFDNotaCargo", "CFDNotaHonorario"; empty for another type.
std::string templateWord(std::int16_t documentType);

struct TemplateChoice {
    enum class Outcome { NoTemplate, Chosen, Cancelled } outcome;
    std::string fileName;  // Chosen: the row's FileName (may be empty)
};

// Whether a code has a print template: a document of a kind without one prints from the
// server's PDF.
bool hasPrintTemplate(db::Connection* conn, std::int16_t code);

// The print template of a code: none when no row has it, the one row's FileName, or the row the
// user picks in frmCFDDocumentType (the rows in the order the database returns them, the first
// selected). `pointerToDefault` turns the busy pointer off before the dialog shows. The dialog
// is unloaded afterwards, so that its next showing starts with an empty list.
TemplateChoice chooseTemplate(db::Connection* conn, std::int16_t code, bool pointerToDefault);

// The host database opened a second time for the report component, through DAO, and the
// component itself; both released, component first, when the object goes.
class ReportRun {
public:
    // Opens the host's Access file (the connection's data source) with the password clause of
    // "DBPwd.ini"; raises when it cannot be opened.
    static automation::Variant openHostDatabase(db::Connection* conn);
    // Creates "Brantly.Main"; raises when it cannot be created.
    static automation::ObjectRef createReport();

    ReportRun() = default;
    ~ReportRun();
    ReportRun(const ReportRun&) = delete;
    ReportRun& operator=(const ReportRun&) = delete;

    automation::Variant database;
    automation::ObjectRef report;

    void generateReport(const std::string& sql, const std::string& templatePath, const std::string& outputPath);
    void openReport(const std::string& file);
    void printReport(const std::string& file);
    // The filled template as text; nullopt when the component failed (it shows its own failures).
    std::optional<std::string> getHTML(const std::string& sql, const std::string& templatePath, const std::string& outputPath);
};

}  // namespace cfd::files
