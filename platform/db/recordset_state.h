#pragma once
// What a recordset holds: its fields, its rows (all read when it opened) and its pending edit.
// Internal to the layer.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/automation/variant.h"
#include "platform/db/core.h"
#include "platform/db/recordset.h"

namespace db {

struct Row {
    std::vector<automation::Variant> values;
    std::int64_t rowid = 0;
    bool deleted = false;
};

struct RecordsetState {
    std::shared_ptr<ConnectionCore> core;
    bool open = true;
    std::vector<FieldInfo> fields;
    std::vector<Row> rows;
    std::string table;  // the table written to; empty for a read-only set
    bool updatable = false;
    std::string unkeyedTable;  // the one table of a set asked to be updatable that has no row key

    // -1 is BOF, rows.size() is EOF.
    long position = -1;

    EditMode mode = EditMode::None;
    std::vector<automation::Variant> buffer;
    std::vector<bool> dirty;
    std::int64_t newRowid = 0;
    int frame = 0;
    long positionBeforeAdd = -1;
    std::vector<std::string> placeholderColumns;  // NOT NULL columns the new row holds a stand-in for
    std::string identityColumn;                   // the new row's key, which its insert gave

    ~RecordsetState();
    void requireOpen() const;
    void requireUpdatable() const;
    bool hasLiveRows() const;
    bool atRow() const;  // on a row that is neither BOF, EOF nor deleted
    // Drops a pending edit; a new row is deleted again. Never throws.
    void abandon() noexcept;
    void closeNow() noexcept;
    std::size_t indexOf(std::string_view name) const;  // raises ItemNotFound
    automation::Variant current(std::size_t index) const;
    // The field of the set's table at `index`, which a write may change; raises otherwise.
    const FieldInfo& writable(std::size_t index) const;
    void write(std::size_t index, const automation::Variant&);
    void insertNew(const std::vector<FieldValue>& values);
    void save();
    // Reads the row back from the table into `values`, for the fields that come from it.
    void reread(std::int64_t rowid, std::vector<automation::Variant>& values);
};

}  // namespace db
