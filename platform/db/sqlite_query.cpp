// Opening a recordset on SQLite: the statement runs once and every row is read.
#include <sqlite3.h>

#include "platform/db/sqlite_core.h"
#include "platform/db/recordset_state.h"
#include "platform/db/sql_tokens.h"
#include "platform/db/values.h"

namespace db {

using automation::Variant;
using automation::VarType;

namespace {

// A computed column is typed by its first value, as the original engine types it.
FieldType typeOfValues(const std::vector<Row>& rows, std::size_t column) {
    for (const Row& r : rows) {
        switch (r.values[column].type()) {
        case VarType::Null:
        case VarType::Empty: continue;
        case VarType::Boolean: return FieldType::Boolean;
        case VarType::Integer: return FieldType::Integer;
        case VarType::Long: return FieldType::Long;
        case VarType::Single: return FieldType::Single;
        case VarType::Double: return FieldType::Double;
        case VarType::Date: return FieldType::Date;
        case VarType::Bytes: return FieldType::Binary;
        default: return FieldType::Text;
        }
    }
    return FieldType::Text;
}

const char* orEmpty(const char* p) { return p ? p : ""; }

}  // namespace

std::shared_ptr<Recordset> SqliteCore::query(std::string_view sql, bool updatable,
                                                 const std::vector<Variant>& params) {
    auto state = std::make_unique<RecordsetState>();
    state->core = shared_from_this();

    std::string text(sql);
    bool withRowid = false;
    if (updatable) {
        const detail::SelectShape shape = detail::analyzeSelect(sql);
        if (!shape.table.empty() && tableColumns(shape.table)) {
            state->table = shape.table;
            withRowid = true;
            text.insert(shape.columnsOffset, " _rowid_ AS acc_rowid_,");
        }
    }
    state->updatable = withRowid;

    Statement st(*this, text);
    st.bind(params);
    const int first = withRowid ? 1 : 0;
    const int count = st.columnCount();
    for (int i = first; i < count; ++i) {
        FieldInfo f;
        f.name = orEmpty(sqlite3_column_name(st.get(), i));
        const char* declared = orEmpty(sqlite3_column_decltype(st.get(), i));
        f.type = fieldTypeFromDeclaration(declared);
        f.table = orEmpty(sqlite3_column_table_name(st.get(), i));
        f.column = orEmpty(sqlite3_column_origin_name(st.get(), i));
        f.updatable = withRowid && !f.column.empty() && detail::iequals(f.table, state->table);
        if (f.updatable) f.definedSize = textSizeFromDeclaration(declared);
        state->fields.push_back(std::move(f));
    }
    while (st.step()) {
        Row row;
        if (withRowid) row.rowid = sqlite3_column_int64(st.get(), 0);
        row.values.reserve(state->fields.size());
        for (int i = first; i < count; ++i)
            row.values.push_back(detail::readValue(sqlite3_column_value(st.get(), i),
                                                   state->fields[static_cast<std::size_t>(i - first)].type));
        state->rows.push_back(std::move(row));
    }
    for (std::size_t i = 0; i < state->fields.size(); ++i)
        if (state->fields[i].type == FieldType::Unknown && state->fields[i].column.empty())
            state->fields[i].type = typeOfValues(state->rows, i);
    state->position = 0;

    return makeRecordset(std::move(state));
}

}  // namespace db
