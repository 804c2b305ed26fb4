#include "printing/report/translate.h"

#include "core/diagnostics.h"
#include "printing/report/report_state.h"

namespace report {

namespace {

db::RecordsetRef openTranslation(db::Database& database, const char* table, std::int32_t id) {
    std::string sql = "SELECT Language" + std::to_string(reportState().ReportLanguage) + " as Language FROM [" + table +
                      "] WHERE ID=" + std::to_string(id);
    return database.openRecordset(sql);
}

}  // namespace

std::string TranslateText(std::int32_t id) {
    auto database = reportState().ReportDatabase;
    if (!database) return {};
    db::RecordsetRef texts;
    try {
        texts = openTranslation(*database, "T-Multilingual", id);
    } catch (const std::exception&) {
        // Installations without "T-Multilingual" keep their texts in the reference table.
        try {
            texts = openTranslation(*database, "engRefMultilingual", id);
        } catch (const std::exception& e) {
            core::logSkippedFailure("TRANSLATE(" + std::to_string(id) + ")", e);
            return {};
        }
    }
    std::string text;
    try {
        if (!texts->eof()) text = texts->value("Language").textOr("");
    } catch (const std::exception& e) {
        core::logSkippedFailure("TRANSLATE(" + std::to_string(id) + ")", e);
    }
    texts->close();
    return text;
}

}  // namespace report
