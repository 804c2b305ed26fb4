#include "printing/report/main.h"

#include "core/db_password.h"

#include "platform/db/row_reader.h"
#include "platform/automation/clerk_words.h"
#include "platform/automation/error.h"
#include "platform/fs/component_folder.h"
#include "platform/fs/file_io.h"
#include "platform/fs/windows_path.h"
#include "platform/shell/shell.h"
#include "platform/ui/message_box.h"
#include "core/diagnostics.h"
#include "printing/report/password.h"
#include "printing/report/print_report.h"
#include "printing/report/report_generator.h"
#include "printing/report/report_state.h"
#include "printing/report/text_search.h"

namespace report {

using automation::Args;
using automation::ClassBuilder;
using automation::Variant;
using automation::VarType;

namespace {

constexpr const char* Title = "Brantly";

std::optional<Variant> optionalArg(Args& a, std::size_t i) {
    if (!a.has(i)) return std::nullopt;
    return a[i];
}

std::filesystem::path localPathOf(const Variant& path) { return fs::localPath(path.toText()); }

}  // namespace

db::DatabaseRef databaseOf(const Variant& DB) {
    auto object = DB.toObject();
    if (auto database = std::dynamic_pointer_cast<db::Database>(object)) return database;
    if (auto connection = std::dynamic_pointer_cast<db::Connection>(object)) return db::Database::over(connection);
    db::raiseNoDatabase();
}

std::string Main::buildText(const Variant& DB, Variant& SQL, const Variant& HTMLSourceFile,
                            const Variant& HTMLDestinationFile, const std::optional<Variant>& iLanguage) {
    auto& state = reportState();
    state.ReportDatabase = nullptr;
    state.ReportDatabase = databaseOf(DB);
    state.ReportLanguage = iLanguage ? iLanguage->toInt() : std::int16_t{1};
    std::string sql = SQL.textOr("");
    const std::string given = sql;
    struct WriteBack {  // the caller sees its SQL without the ORDER BY part, failure or not
        Variant& target;
        const std::string& given;
        const std::string& sql;
        ~WriteBack() {
            if (sql != given) target = Variant(sql);
        }
    } writeBack{SQL, given, sql};
    return buildReport(*state.ReportDatabase, sql, localPathOf(HTMLSourceFile), localPathOf(HTMLDestinationFile));
}

Variant Main::GetHTML(const Variant& DB, Variant& SQL, const Variant& HTMLSourceFile, const Variant& HTMLDestinationFile,
                      const std::optional<Variant>& iLanguage) {
    try {
        return Variant(buildText(DB, SQL, HTMLSourceFile, HTMLDestinationFile, iLanguage));
    } catch (const std::exception& e) {
        ui::inform("No se generó el reporte.\n" + automation::clerkWords(e), Title);
    }
    return {};
}

Variant Main::GetHTML2(const Variant& DBPath, Variant& SQL, const Variant& HTMLSourceFile,
                       const Variant& HTMLDestinationFile, const std::optional<Variant>& iLanguage) {
    auto database = db::Database::open(localPathOf(DBPath).string(), false, false, "MS Access" + GetPwdstrConn("DAO"));
    return GetHTML(Variant(database), SQL, HTMLSourceFile, HTMLDestinationFile, iLanguage);
}

void Main::GenerateReport(const Variant& DB, Variant& SQL, const Variant& HTMLSourceFile,
                          const Variant& HTMLDestinationFile, const std::optional<Variant>& iLanguage) {
    std::string text;
    try {
        text = buildText(DB, SQL, HTMLSourceFile, HTMLDestinationFile, iLanguage);
    } catch (...) {
        // An earlier report under that name must not pass for this one.
        std::error_code ignored;
        std::filesystem::remove(localPathOf(HTMLDestinationFile), ignored);
        throw;
    }
    // Picture cells whose picture column was empty.
    for (const char* emptyPicture : {"<img border=\"0\" src=\"\" width=\"120\">", "<img border=\"0\" src=\"\" width=\"100\">"})
        text = replaceAll(text, emptyPicture, "");
    fs::writeCp1252(localPathOf(HTMLDestinationFile), text + "\r\n");
}

void Main::OpenReport(const std::string& sFile) {
    if (!shell::current()->open(fs::localPath(sFile)))
        core::logSkippedFailure("opening " + sFile, automation::AutomationError(automation::errors::FileNotFound,
                                                                      "no program could be started to open the file"));
}

void Main::PrintReport(const std::string& sFile) { printReport(objPrinterName, NbrCopies, sFile); }

void Main::setURLImages(const std::string& value) {
    reportState().URLImages = value.ends_with('/') ? value : value + "/";
}

std::string Main::GetPwdstrConn(const std::string& DBEngineType) {
    if (passwordFileAbsent_) return {};
    auto file = fs::besideComponent("Brantly", "DBPwd.ini", reinterpret_cast<const void*>(&reportState));
    auto password = readDatabasePassword(file);
    if (!password) {
        passwordFileAbsent_ = true;
        return {};
    }
    return core::passwordClause(DBEngineType, *password);
}

const automation::ClassInfo& Main::classInfo() const {
    using P = automation::Param;
    // Arguments of the report members: DB, SQL, HTMLSourceFile, HTMLDestinationFile, iLanguage.
    auto reportParams = [](const char* first) {
        return std::vector<P>{{first}, {"SQL"}, {"HTMLSourceFile"}, {"HTMLDestinationFile"}, {"iLanguage", VarType::Variant, true}};
    };
    static const automation::ClassInfo info =
        ClassBuilder<Main>("Main")
            .method("GenerateReport", 0x60030000, reportParams("DB"), VarType::Empty,
                    [](Main& m, Args& a) {
                        m.GenerateReport(a[0], a[1], a[2], a[3], optionalArg(a, 4));
                        return Variant();
                    })
            .method("OpenReport", 0x60030001, {{"sFile", VarType::String}}, VarType::Empty,
                    [](Main& m, Args& a) {
                        m.OpenReport(a.text(0));
                        return Variant();
                    })
            .method("PrintReport", 0x60030002, {{"sFile", VarType::String}}, VarType::Empty,
                    [](Main& m, Args& a) {
                        m.PrintReport(a.text(0));
                        return Variant();
                    })
            .property("objPrinterName", 0x40030003, VarType::String, [](Main& m) { return Variant(m.objPrinterName); },
                      [](Main& m, const Variant& v) { m.objPrinterName = v.toText(); })
            .property("NbrCopies", 0x40030004, VarType::Integer, [](Main& m) { return Variant(m.NbrCopies); },
                      [](Main& m, const Variant& v) { m.NbrCopies = v.toInt(); })
            .method("GetHTML", 0x60030003, reportParams("DB"), VarType::Variant,
                    [](Main& m, Args& a) { return m.GetHTML(a[0], a[1], a[2], a[3], optionalArg(a, 4)); })
            .method("GetHTML2", 0x60030004, reportParams("DBPath"), VarType::Variant,
                    [](Main& m, Args& a) { return m.GetHTML2(a[0], a[1], a[2], a[3], optionalArg(a, 4)); })
            .property("URLImages", 0x68030005, VarType::String, {},
                      [](Main& m, const Variant& v) { m.setURLImages(v.toText()); })
            .method("GetPwdstrConn", 0x60030006, {{"DBEngineType", VarType::String}}, VarType::String,
                    [](Main& m, Args& a) { return Variant(m.GetPwdstrConn(a.text(0))); })
            // LinetoDecrypt is taken by value: declared as a Variant so the caller's variable
            // is never converted in place.
            .method("DecryptString", 0x60030007, {{"LinetoDecrypt"}}, VarType::String,
                    [](Main&, Args& a) { return Variant(DecryptString(a.at(0).textOr(""))); })
            .build();
    return info;
}

}  // namespace report
