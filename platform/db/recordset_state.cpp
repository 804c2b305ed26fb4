// Reading and writing the rows of a recordset.
#include "platform/db/recordset_state.h"
#include "platform/db/row_reader.h"

#include <iostream>

#include "platform/automation/error.h"
#include "platform/db/errors.h"
#include "platform/db/sql_tokens.h"
#include "platform/db/values.h"

namespace db {

using automation::Variant;

namespace {

// What a new row holds, until Update, in a required column that has no default.
Variant standIn(const ColumnInfo& c) {
    switch (fieldTypeFromDeclaration(c.declaredType)) {
    case FieldType::Text:
    case FieldType::Memo:
    case FieldType::Guid:
    case FieldType::Unknown: return Variant("");
    case FieldType::Date: return Variant(runtime::Date{0});
    case FieldType::Binary: return Variant(automation::Bytes{});
    default: return Variant(std::int32_t{0});
    }
}

}  // namespace

RecordsetState::~RecordsetState() {
    if (open) closeNow();
}

void RecordsetState::requireOpen() const {
    if (!open) automation::raise(errors::ObjectClosed, "Operation is not allowed when the object is closed.");
}

void RecordsetState::requireUpdatable() const {
    requireOpen();
    if (!updatable && !unkeyedTable.empty())
        automation::raiseAbout(errors::NotUpdatable,
                               "The table '" + unkeyedTable + "' has no key that identifies its rows: it cannot be updated.",
                               unkeyedTable);
    if (!updatable)
        automation::raise(errors::NotUpdatable,
                          "Current Recordset does not support updating. This may be a limitation of the provider, "
                          "or of the selected locktype.");
}

bool RecordsetState::hasLiveRows() const {
    for (const Row& r : rows)
        if (!r.deleted) return true;
    return false;
}

bool RecordsetState::atRow() const {
    return position >= 0 && position < static_cast<long>(rows.size()) && !rows[static_cast<std::size_t>(position)].deleted;
}

std::size_t RecordsetState::indexOf(std::string_view name) const {
    requireOpen();
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (detail::iequals(fields[i].name, name)) return i;
    automation::raiseAbout(errors::ItemNotFound,
                           "Item cannot be found in the collection corresponding to the requested name or ordinal: " +
                               std::string(name),
                           std::string(name));
}

Variant RecordsetState::current(std::size_t index) const {
    requireOpen();
    if (index >= fields.size())
        automation::raise(errors::ItemNotFound,
                          "Item cannot be found in the collection corresponding to the requested name or ordinal.");
    if (mode != EditMode::None) return buffer[index];
    if (!atRow()) raiseNoCurrentRecord();
    return rows[static_cast<std::size_t>(position)].values[index];
}

const FieldInfo& RecordsetState::writable(std::size_t index) const {
    requireUpdatable();
    if (index >= fields.size())
        automation::raise(errors::ItemNotFound,
                          "Item cannot be found in the collection corresponding to the requested name or ordinal.");
    const FieldInfo& f = fields[index];
    if (!f.updatable)
        automation::raise(errors::NotUpdatable, "Field '" + f.name + "' is based on an expression and cannot be edited.");
    return f;
}

void RecordsetState::write(std::size_t index, const Variant& value) {
    const FieldInfo& f = writable(index);
    const Variant stored = detail::toFieldType(value, f.type);
    if (mode == EditMode::None) {
        if (!atRow()) raiseNoCurrentRecord();
        buffer = rows[static_cast<std::size_t>(position)].values;
        dirty.assign(fields.size(), false);
        mode = EditMode::Editing;
    }
    // Two fields may name one column ("SELECT *, InvoiceID as DocumentID"): both see the write.
    for (std::size_t j = 0; j < fields.size(); ++j) {
        if (fields[j].updatable && detail::iequals(fields[j].column, f.column)) {
            buffer[j] = stored;
            dirty[j] = true;
        }
    }
}

void RecordsetState::reread(std::int64_t rowid, std::vector<Variant>& values) {
    core->readRow(table, rowid, fields, values);
}

void RecordsetState::insertNew(const std::vector<FieldValue>& given) {
    requireUpdatable();
    const auto columns = core->tableColumns(table);
    if (!columns) automation::raise(errors::DatabaseError, "no such table: " + table);
    std::string identity;
    for (const ColumnInfo& c : *columns)
        if (c.rowidAlias) identity = c.name;

    // Each column once, the given values first, then the stand-ins of required columns none was
    // given for.
    std::vector<std::string> names;
    std::vector<Variant> values;
    const auto put = [&](const std::string& column, const Variant& value) {
        for (const std::string& n : names)
            if (detail::iequals(n, column)) return;
        names.push_back(column);
        values.push_back(value);
    };
    for (const FieldValue& g : given) {
        const FieldInfo& f = writable(indexOf(g.field));
        if (detail::iequals(f.column, identity))
            automation::raise(errors::NotUpdatable, "Field '" + f.name + "' is the new row's key, which the database gives.");
        put(f.column, detail::toFieldType(g.value, f.type));
    }
    const std::size_t givenCount = names.size();
    for (const ColumnInfo& c : *columns)
        if (c.notNull && !c.hasDefault && !c.rowidAlias) put(c.name, standIn(c));
    if (mode != EditMode::None) save();
    identityColumn = identity;
    const int id = core->beginFrame(false);
    try {
        newRowid = core->insertRow(table, names, values);
        buffer.assign(fields.size(), Variant::null());
        reread(newRowid, buffer);
    } catch (...) {
        core->releaseFrame(id);
        throw;
    }
    frame = id;
    dirty.assign(fields.size(), false);
    placeholderColumns.assign(names.begin() + static_cast<long>(givenCount), names.end());
    positionBeforeAdd = position;
    mode = EditMode::Adding;
}

void RecordsetState::save() {
    requireUpdatable();
    if (mode == EditMode::None) return;

    // Column -> value, each column once. A new row writes every column it shows, so that a row
    // lost with a rolled-back transaction can be written again whole.
    std::vector<std::string> columns;
    std::vector<Variant> values;
    auto add = [&](const std::string& column, const Variant& v) {
        for (const std::string& c : columns)
            if (detail::iequals(c, column)) return;
        columns.push_back(column);
        values.push_back(v);
    };
    // The key the insert gave is the engine's: it is written only when set (SQL Server refuses any
    // update of an identity column, even to its own value).
    const auto givenKey = [&](std::size_t i) {
        return mode == EditMode::Adding && !dirty[i] && detail::iequals(fields[i].column, identityColumn);
    };
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (fields[i].updatable && (dirty[i] || mode == EditMode::Adding) && !givenKey(i))
            add(fields[i].column, buffer[i]);
    if (mode == EditMode::Adding)
        for (const std::string& c : placeholderColumns) {
            bool written = false;
            for (std::size_t i = 0; i < fields.size(); ++i)
                if (dirty[i] && detail::iequals(fields[i].column, c)) written = true;
            if (!written) {
                // The stand-in goes: the engine reports the required value that is missing.
                for (std::size_t k = 0; k < columns.size(); ++k)
                    if (detail::iequals(columns[k], c)) values[k] = Variant::null();
                add(c, Variant::null());
            }
        }

    const std::int64_t rowid = mode == EditMode::Adding ? newRowid : rows[static_cast<std::size_t>(position)].rowid;
    if (!columns.empty()) {
        long changed = core->updateRow(table, rowid, columns, values);
        if (changed == 0 && mode == EditMode::Adding) {
            core->restoreRow(table, rowid, columns, values);
            changed = 1;
        }
        if (changed == 0)
            automation::raise(errors::DatabaseError,
                              "Row cannot be located for updating. Some values may have been changed since it was "
                              "last read.");
    }

    if (mode == EditMode::Adding) {
        Row row;
        row.rowid = rowid;
        row.values = buffer;
        reread(rowid, row.values);
        rows.push_back(std::move(row));
        position = static_cast<long>(rows.size()) - 1;
        core->releaseFrame(frame);
    } else {
        reread(rowid, rows[static_cast<std::size_t>(position)].values);
    }
    mode = EditMode::None;
    buffer.clear();
    dirty.clear();
    placeholderColumns.clear();
}

void RecordsetState::abandon() noexcept {
    if (mode == EditMode::Adding) {
        position = positionBeforeAdd;
        if (core->isOpen()) {
            try {
                core->deleteRow(table, newRowid);
                core->releaseFrame(frame);
            } catch (const automation::AutomationError& e) {
                // Nothing can be raised from here (a destructor may be running): leave a trace.
                std::clog << "db: the abandoned new row of " << table << " could not be removed: " << e.description()
                          << '\n';
            }
        }
    }
    mode = EditMode::None;
    buffer.clear();
    dirty.clear();
    placeholderColumns.clear();
}

void RecordsetState::closeNow() noexcept {
    abandon();
    open = false;
    rows.clear();
    fields.clear();
    core->detach(this);
}

}  // namespace db
