// Reading a query's rows on SQLite: a recordset runs the statement once and reads every row; a
// row reader steps through them one at a time.
#include <sqlite3.h>

#include <string>
#include <unordered_map>

#include "platform/automation/error.h"
#include "platform/db/errors.h"
#include "platform/db/sqlite_core.h"
#include "platform/db/recordset_state.h"
#include "platform/db/row_reader.h"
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

// A declared column type as a field's type and text size. A database has few declarations, and
// every query of a wide table reads them all: each is read once per thread.
struct Declared {
    FieldType type;
    int textSize;
};

const Declared& declared(const char* declaration) {
    thread_local std::unordered_map<std::string, Declared> known;
    auto found = known.find(declaration);
    if (found == known.end())
        found = known.emplace(declaration, Declared{fieldTypeFromDeclaration(declaration),
                                                    textSizeFromDeclaration(declaration)}).first;
    return found->second;
}

// The statement's columns from `first` on; those of `table` are updatable when `table` is given.
std::vector<FieldInfo> columnsOf(const Statement& st, int first, const std::string& table) {
    std::vector<FieldInfo> fields;
    const int count = st.columnCount();
    fields.reserve(static_cast<std::size_t>(count > first ? count - first : 0));
    for (int i = first; i < count; ++i) {
        FieldInfo f;
        f.name = orEmpty(sqlite3_column_name(st.get(), i));
        const Declared& type = declared(orEmpty(sqlite3_column_decltype(st.get(), i)));
        f.type = type.type;
        f.table = orEmpty(sqlite3_column_table_name(st.get(), i));
        f.column = orEmpty(sqlite3_column_origin_name(st.get(), i));
        f.updatable = !table.empty() && !f.column.empty() && detail::iequals(f.table, table);
        if (f.updatable) f.definedSize = type.textSize;
        fields.push_back(std::move(f));
    }
    return fields;
}

// Steps through the statement; a value is read from the engine's row when it is asked for.
class SqliteRowReader : public RowReader {
public:
    SqliteRowReader(std::shared_ptr<ConnectionCore> core, std::unique_ptr<Statement> statement)
        : core_(std::move(core)), statement_(std::move(statement)) {
        fields_ = columnsOf(*statement_, 0, {});
    }

    bool next() override {
        if (done_) return false;
        onRow_ = statement_->step();
        done_ = !onRow_;
        return onRow_;
    }

    Variant value(std::size_t index) const override {
        if (!onRow_) raiseNoCurrentRecord();
        if (index >= fields_.size())
            automation::raise(errors::ItemNotFound,
                              "Item cannot be found in the collection corresponding to the requested name or ordinal.");
        return detail::readValue(sqlite3_column_value(statement_->get(), static_cast<int>(index)), fields_[index].type);
    }

private:
    std::shared_ptr<ConnectionCore> core_;  // the statement's engine stays while it is read
    std::unique_ptr<Statement> statement_;
    bool onRow_ = false;
    bool done_ = false;
};

}  // namespace

std::unique_ptr<RowReader> SqliteCore::read(std::string_view sql, const std::vector<Variant>& params) {
    // Read step by step, its columns are wanted before its first row: a statement of its own,
    // prepared now.
    auto statement = std::make_unique<Statement>(*this, sql, false);
    statement->bind(params);
    return std::make_unique<SqliteRowReader>(shared_from_this(), std::move(statement));
}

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
    // The columns are read once the statement has run: a kept statement whose tables or views
    // changed since it was prepared is prepared again by its first step, and only then shows
    // their columns as they are now.
    bool more = st.step();
    const int first = withRowid ? 1 : 0;
    const int count = st.columnCount();
    state->fields = columnsOf(st, first, state->table);
    for (; more; more = st.step()) {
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
