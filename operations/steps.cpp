#include "operations/steps.h"

namespace operations {

void RowWriter::set(std::string_view name, const automation::Variant& value) {
    attempt(operation_, [&] { row_.setValue(name, value); });
}

void RowWriter::set(const std::vector<Field>& fields) {
    for (const auto& field : fields) set(field.name, field.value);
}

bool RowWriter::save() {
    if (attempt(operation_, [&] { row_.update(); })) return true;
    attempt(operation_, [&] { row_.cancelUpdate(); });
    return false;
}

void writeRow(db::Recordset& row, const std::vector<Field>& fields) {
    for (const auto& field : fields) row.setValue(field.name, field.value);
}

db::RecordsetRef openNewRow(db::Connection& conn, std::string_view table, std::string_view key) {
    auto rs = conn.openRecordset("SELECT * FROM " + std::string(table) + " WHERE " + std::string(key) + " is Null",
                                 db::CursorKind::ForwardOnly, db::LockKind::Optimistic);
    rs->addNew();
    return rs;
}

}  // namespace operations
