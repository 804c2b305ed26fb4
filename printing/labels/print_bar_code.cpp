#include "printing/labels/print_bar_code.h"

#include <filesystem>
#include <set>

#include "platform/automation/error.h"
#include "platform/fs/windows_path.h"
#include "platform/ui/message_box.h"
#include "printing/labels/label_template.h"
#include "printing/labels/printer_object.h"
#include "core/diagnostics.h"
#include "printing/printers/printer_info.h"

namespace labels {

namespace {

constexpr const char* Component = "Tivoran";
constexpr const char* Title = "Impresión de código de barras";

void skipped(std::string_view step, const std::exception& failure) { core::logSkippedFailure(step, failure); }

// Makes the chosen printer the default for the object's lifetime. An empty name, or the name of
// the default printer itself (letter case included), changes nothing. When the default printer
// could not be read first, the chosen one is still made the default but cannot be undone.
class DefaultPrinterSwitch {
public:
    explicit DefaultPrinterSwitch(const std::string& chosen) {
        try {
            previous_ = printers::DefaultPrinterName();
            previousKnown_ = true;
        } catch (const std::exception& e) {
            skipped("reading the default printer", e);
        }
        if (chosen.empty() || (previousKnown_ && chosen == previous_)) return;
        switched_ = true;
        try {
            printers::MakeDefaultPrinter(chosen);
        } catch (const std::exception& e) {
            skipped("making " + chosen + " the default printer", e);
        }
    }
    ~DefaultPrinterSwitch() {
        if (!switched_) return;
        if (!previousKnown_) {
            core::logSkippedFailure("restoring the default printer",
                                    "the default printer before printing could not be read");
            return;
        }
        try {
            printers::MakeDefaultPrinter(previous_);
        } catch (const std::exception& e) {
            skipped("restoring the default printer " + previous_, e);
        }
    }
    DefaultPrinterSwitch(const DefaultPrinterSwitch&) = delete;
    DefaultPrinterSwitch& operator=(const DefaultPrinterSwitch&) = delete;

private:
    std::string previous_;
    bool previousKnown_ = false;
    bool switched_ = false;
};

bool fileExists(const std::filesystem::path& file) {
    std::error_code ignored;
    return std::filesystem::is_regular_file(file, ignored);
}

db::RecordsetRef openRecords(const db::DatabaseRef& database, const std::string& tableOrQuery) {
    if (!database) automation::raise(automation::errors::ObjectNotSet, "Object variable or With block variable not set");
    return database->openRecordset(tableOrQuery, db::RecordsetKind::Snapshot);
}

void printRecords(db::Recordset& records, const std::string& templateText, std::int16_t copies, PrinterObject& printer) {
    std::set<std::string> reported;  // each missing column is recorded once per run
    const ColumnValue valueOf = [&](const std::string& column) -> std::optional<std::string> {
        try {
            if (records.hasField(column)) return records.value(column).textOr("");
            if (reported.insert(column).second)
                core::logSkippedFailure("the tag [" + column + "]", "the records have no column " + column);
        } catch (const std::exception& e) {
            if (reported.insert(column).second) skipped("the tag [" + column + "]", e);
        }
        return std::nullopt;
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
            skipped("reading the label template " + sFile, e);
            return;
        }

        DefaultPrinterSwitch onChosenPrinter(printerName);
        PrinterObject printer(Component);
        try {
            auto records = openRecords(database, tableOrQuery);
            printRecords(*records, templateText, copies, printer);
        } catch (const std::exception& e) {
            skipped("printing the labels of " + tableOrQuery, e);
        }
        try {
            printer.EndDoc();
        } catch (const std::exception& e) {
            skipped("handing the labels to the printer", e);
        }
    } catch (const std::exception& e) {
        skipped("printing labels", e);
    }
}

}  // namespace labels
