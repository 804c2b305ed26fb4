#include "operations/steps.h"

namespace operations {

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
