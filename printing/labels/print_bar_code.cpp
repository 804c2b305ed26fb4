#include "printing/labels/print_bar_code.h"

#include <filesystem>
#include <set>

#include "platform/db/row_reader.h"
#include "platform/automation/clerk_words.h"
#include "platform/fs/windows_path.h"
#include "platform/ui/message_box.h"
#include "printing/labels/label_template.h"
#include "printing/labels/printer_object.h"
#include "core/diagnostics.h"
#include "platform/print/spooler.h"

namespace labels {

namespace {

constexpr const char* Component = "Tivoran";
constexpr const char* Title = PrintTitle;

void skipped(std::string_view step, const std::exception& failure) { core::logSkippedFailure(step, failure); }

bool fileExists(const std::filesystem::path& file) {
    std::error_code ignored;
    return std::filesystem::is_regular_file(file, ignored);
}

db::RecordsetRef openRecords(const db::DatabaseRef& database, const std::string& tableOrQuery) {
    if (!database) db::raiseNoDatabase();
    return database->openRecordset(tableOrQuery, db::RecordsetKind::Snapshot);
}

void printRecords(db::Recordset& records, const std::string& templateText, std::int16_t copies, PrinterObject& printer) {
    std::set<std::string> reported;  // each missing column is recorded once per run
    const ColumnValue valueOf = [&](const std::string& column) -> std::optional<std::string> {
        // A column the records lack, or a value that cannot be read, fills the tag with nothing.
        try {
            if (records.hasField(column)) return records.value(column).textOr("");
            if (reported.insert(column).second)
                core::logSkippedFailure("the tag [" + column + "]", "the records have no column " + column);
        } catch (const std::exception& e) {
            if (reported.insert(column).second) skipped("the tag [" + column + "]", e);
        }
        return std::string();
    };
    while (!records.eof()) {
        const std::string label = finishLabel(fillLabel(templateText, valueOf));
        for (int copy = 1; copy <= copies; ++copy) {
            printer.Print(label);
            printer.NewPage();
        }
        records.moveNext();
    }
}

}  // namespace

void printBarCode(const std::string& sFile, std::int16_t copies, const db::DatabaseRef& database,
                  const std::string& tableOrQuery, const std::string& printerName) {
    try {
        const std::filesystem::path templateFile = fs::localPath(sFile);
        if (!fileExists(templateFile)) {
            ui::inform("Archivo '" + sFile + "' no encontrado", Title);
            return;
        }
        std::string templateText;
        try {
            templateText = readLabelTemplate(templateFile);
        } catch (const std::exception& e) {
            // Labels without their template would all come out blank.
            ui::inform("No se pudo leer la plantilla '" + sFile + "': " + automation::clerkWords(e), Title);
            return;
        }

        // The labels go to the chosen printer itself; the user's default printer is left alone.
        auto sink = currentSink();
        try {
            if (!sink->knowsPrinter(printerName)) {
                ui::inform(printerName.empty() ? std::string("No hay una impresora predeterminada")
                                               : "La impresora '" + printerName + "' no existe",
                           Title);
                return;
            }
        } catch (const std::exception& e) {
            ui::inform("No se imprimieron las etiquetas.\n" + automation::clerkWords(e), Title);
            return;
        }

        db::RecordsetRef records;
        try {
            records = openRecords(database, tableOrQuery);
        } catch (const std::exception& e) {
            ui::inform("No se pudo abrir '" + tableOrQuery + "': " + automation::clerkWords(e), Title);
            return;
        }
        PrinterObject printer(Component, printerName);
        try {
            printRecords(*records, templateText, copies, printer);
        } catch (const std::exception& e) {
            skipped("printing the labels of " + tableOrQuery, e);
        }
        try {
            printer.EndDoc();
        } catch (const std::exception& e) {
            ui::inform("No se pudieron imprimir las etiquetas: " + automation::clerkWords(e), Title);
        }
    } catch (const std::exception& e) {
        skipped("printing labels", e);
    }
}

}  // namespace labels
