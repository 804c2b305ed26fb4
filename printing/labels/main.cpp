#include "printing/labels/main.h"

#include <filesystem>

#include "platform/fs/windows_path.h"
#include "platform/ui/message_box.h"
#include "printing/labels/print_bar_code.h"

namespace labels {

using automation::Args;
using automation::ClassBuilder;
using automation::Variant;
using automation::VarType;

db::DatabaseRef databaseOf(const Variant& DB) {
    if (!DB.isObject()) return nullptr;
    auto object = DB.toObject();
    if (auto database = std::dynamic_pointer_cast<db::Database>(object)) return database;
    if (auto connection = std::dynamic_pointer_cast<db::Connection>(object)) return db::Database::over(connection);
    return nullptr;
}

void clsMain::PrintBarCode(const std::string& sFile, std::int16_t NbrCopies, const Variant& DB,
                           const std::string& TableOrQuery, const std::string& PrinterName) {
    printBarCode(sFile, NbrCopies, databaseOf(DB), TableOrQuery, PrinterName);
}

void clsMain::PrintBarCode2(const std::string& sFile, std::int16_t NbrCopies, const std::string& DBFile,
                            const std::string& TableOrQuery, const std::string& PrinterName) {
    const std::string path = fs::localPath(DBFile);
    std::error_code ignored;
    if (path.empty() || !std::filesystem::is_regular_file(path, ignored)) {
        ui::inform("Archivo '" + DBFile + "' no encontrado", PrintTitle);
        return;
    }
    auto database = db::Database::open(path);
    struct Close {
        db::Database& database;
        ~Close() {
            try {
                database.close();
            } catch (...) {
                // Closing a file only read from has nothing left to lose.
            }
        }
    } close{*database};
    printBarCode(sFile, NbrCopies, database, TableOrQuery, PrinterName);
}

const automation::ClassInfo& clsMain::classInfo() const {
    auto params = [](const char* database, VarType databaseType) {
        return std::vector<automation::Param>{{"sFile", VarType::String},
                                              {"NbrCopies", VarType::Integer},
                                              {database, databaseType},
                                              {"TableOrQuery", VarType::String},
                                              {"PrinterName", VarType::String, true}};
    };
    auto printerName = [](Args& a) { return a.has(4) && !a.at(4).isEmpty() ? a.text(4) : std::string(); };
    static const automation::ClassInfo info =
        ClassBuilder<clsMain>("clsMain")
            .method("PrintBarCode", 0x60030000, params("DB", VarType::Object), VarType::Empty,
                    [printerName](clsMain& m, Args& a) {
                        m.PrintBarCode(a.text(0), a.integer(1), a.at(2), a.text(3), printerName(a));
                        return Variant();
                    })
            .method("PrintBarCode2", 0x60030001, params("DBFile", VarType::String), VarType::Empty,
                    [printerName](clsMain& m, Args& a) {
                        m.PrintBarCode2(a.text(0), a.integer(1), a.text(2), a.text(3), printerName(a));
                        return Variant();
                    })
            .build();
    return info;
}

}  // namespace labels
