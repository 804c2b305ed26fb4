#include "core/data_access.h"

#include "core/busy_host.h"
#include "core/component.h"
#include "core/text_edit.h"
#include "core/thread_state.h"
#include "core/utf8.h"
#include "platform/automation/clerk_words.h"
#include "platform/automation/error.h"
#include "platform/db/names.h"
#include "platform/ui/message_box.h"

namespace core {

namespace {

using automation::Variant;

// The column a lookup reads: the alias after the last " AS " of the field text, or the field.
std::string columnRead(std::string_view field) {
    const std::string upper = utf8::upper(field);
    const auto at = upper.rfind(" AS ");
    if (at == std::string::npos) return std::string(field);
    return std::string(trimBlanks(field.substr(at + 4)));
}

}  // namespace

std::string quoteText(std::string_view text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'') out += '\'';
        out += c;
    }
    return out + "'";
}

Variant lookupField(db::Connection* conn, std::string_view field, std::string_view source, std::string_view where) {
    try {
        std::string sql;
        if (source.find("FROM") != std::string_view::npos) {
            sql = "SELECT [" + std::string(field) + "] " + std::string(source) + " WHERE " + std::string(where);
        } else if (utf8::upper(field).find("AS") != std::string::npos) {
            sql = "SELECT " + std::string(field) + " FROM [" + std::string(source) + "] WHERE " + std::string(where);
        } else {
            sql = "SELECT [" + std::string(field) + "] FROM [" + std::string(source) + "] WHERE " + std::string(where);
        }
        auto rs = requireConnection(conn).openRecordset(sql);
        Variant result = Variant::null();
        if (!rs->eof()) result = rs->value(columnRead(field));
        rs->close();
        return result;
    } catch (const std::exception& e) {
        if (isHostOutOfReach(e)) throw;
        ui::messageBox(automation::clerkWords(e), ui::Buttons::OK, ui::Icon::Information, componentName());
    }
    return {};
}

Variant getParameter(db::Connection* conn, std::string_view key, std::string_view settingsTable) {
    try {
        auto rs = requireConnection(conn).openRecordset("SELECT [Value] FROM " + db::quoteName(settingsTable) +
                                                            " WHERE [Key] = ?",
                                                        db::CursorKind::ForwardOnly, db::LockKind::ReadOnly,
                                                        {Variant(key)});
        Variant result;
        if (!rs->eof()) result = rs->value("Value");
        rs->close();
        return result;
    } catch (const std::exception& failure) {
        // A database another program holds, or a read the disk failed, is no proof that the
        // setting is absent: read as absent, a switch would silently be off.
        if (isHostOutOfReach(failure)) throw;
        // By contract a setting that cannot be read for any other reason is an absent setting.
        return {};
    }
}

std::string_view sellaroSettingsTable(db::Connection* conn, std::int32_t dataStructureVersion) {
    constexpr std::string_view Older = "engParameters", Newer = "engParameter";
    const std::string_view first = dataStructureVersion == 9 ? Older : Newer;
    const std::string_view second = first == Older ? Newer : Older;
    if (!conn || tableExists(conn, first)) return first;
    return tableExists(conn, second) ? second : first;
}

void setParameter(db::Connection* conn, std::string_view key, std::string_view value, const Variant& description) {
    auto rs = requireConnection(conn).openRecordset("SELECT * FROM [engParameters] WHERE [Key] = ?",
                                                    db::CursorKind::Keyset, db::LockKind::Optimistic, {Variant(key)});
    if (rs->eof()) rs->addNew();
    rs->setValue("Key", Variant(key));
    rs->setValue("Value", Variant(value));
    const bool noDescription = description.isEmpty() || (description.isText() && description.toText().empty());
    rs->setValue("Description", noDescription ? Variant::null() : description);
    rs->update();
    rs->close();
}

bool tableHasField(db::Connection* conn, std::string_view field, std::string_view table) {
    try {
        if (!db::isPlainName(field)) return false;
        // The columns the table or saved query delivers, computed ones included. (Selecting the
        // name itself cannot tell: SQLite reads a quoted name that matches no column as a text.)
        auto rs = requireConnection(conn).openRecordset("SELECT TOP 1 * FROM " + db::quoteName(table));
        const bool found = recordsetHasField(field, rs.get());
        rs->close();
        return found;
    } catch (const std::exception& failure) {
        if (isHostOutOfReach(failure)) throw;
        return false;  // the probe's answer: the column is not there (or cannot be reached)
    }
}

bool tableExists(db::Connection* conn, std::string_view table) {
    try {
        auto rs = requireConnection(conn).openRecordset("SELECT TOP 1 * FROM " + db::quoteName(table));
        rs->close();
        return true;
    } catch (const std::exception& failure) {
        if (isHostOutOfReach(failure)) throw;
        return false;  // the probe's answer: the table is not there (or cannot be reached)
    }
}

bool recordsetHasField(std::string_view field, const db::Recordset* recordset) {
    try {
        if (!recordset || !recordset->isOpen()) return false;
        const std::string wanted = utf8::upper(field);
        for (const auto& info : recordset->fields())
            if (utf8::upper(info.name) == wanted) return true;
    } catch (const std::exception&) {
        // A set that cannot be inspected has no such column.
    }
    return false;
}

bool isSwitchOn(const Variant& setting) { return setting.isText() && setting.toText() == "1"; }

}  // namespace core
