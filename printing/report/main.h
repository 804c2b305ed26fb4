#pragma once
// Brantly.Main: builds a report from a template and a query, writes it, opens it or prints it.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/automation/object.h"
#include "platform/db/database.h"

namespace report {

class Main : public automation::Object {
public:
    const automation::ClassInfo& classInfo() const override;

    std::string objPrinterName;
    std::int16_t NbrCopies = 0;

    // The report text; Empty after a failure, which is shown in a message box. An existing
    // destination file is deleted; with groups the caller's SQL loses its ORDER BY part.
    automation::Variant GetHTML(const automation::Variant& DB, automation::Variant& SQL,
                                const automation::Variant& HTMLSourceFile, const automation::Variant& HTMLDestinationFile,
                                const std::optional<automation::Variant>& iLanguage);
    // GetHTML over the database file at DBPath, opened with the password of "DBPwd.ini".
    automation::Variant GetHTML2(const automation::Variant& DBPath, automation::Variant& SQL,
                                 const automation::Variant& HTMLSourceFile,
                                 const automation::Variant& HTMLDestinationFile,
                                 const std::optional<automation::Variant>& iLanguage);
    // Writes the report to HTMLDestinationFile in Windows-1252 with a final CR LF. A report that
    // cannot be built raises and leaves no file behind.
    void GenerateReport(const automation::Variant& DB, automation::Variant& SQL,
                        const automation::Variant& HTMLSourceFile, const automation::Variant& HTMLDestinationFile,
                        const std::optional<automation::Variant>& iLanguage);
    void OpenReport(const std::string& sFile);
    void PrintReport(const std::string& sFile);
    void setURLImages(const std::string& value);
    std::string GetPwdstrConn(const std::string& DBEngineType);

private:
    // The report text; raises on any failure.
    std::string buildText(const automation::Variant& DB, automation::Variant& SQL,
                          const automation::Variant& HTMLSourceFile, const automation::Variant& HTMLDestinationFile,
                          const std::optional<automation::Variant>& iLanguage);

    bool passwordFileAbsent_ = false;  // once found missing, never looked for again by this object
};

// The database a caller hands over: the DAO view, or a connection seen through it.
db::DatabaseRef databaseOf(const automation::Variant& DB);

}  // namespace report
