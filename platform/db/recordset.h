#pragma once
// A result set, as the components walk and write one: ADO's recordset and DAO's. All rows are
// read when it opens, so every kind can move both ways and knows its RecordCount.
//
// Updatable sets are those over one table ("SELECT * FROM t WHERE ...", also with aliased
// columns: "SELECT SeriesInvoiceNumber as Serial FROM tvInvoices ..."; a column computed by an
// expression is read-only). Writing a field of the current row begins an edit; Update saves it.
// AddNew inserts the new row at once, inside a savepoint of the connection, so that its
// autonumber key is readable before Update and rows that refer to it can be saved first; an
// abandoned new row (CancelUpdate, a move, Close, or the set going away) is deleted again and
// leaves nothing behind. A pending edit of an existing row is dropped the same way. Values given
// to AddNew (as ADO's AddNew takes a field list and its values) go into that insert itself: a
// row is never stored, not even for a moment, without them (a unique index of a server that
// counts empty values as equal would make every other new row wait for it).

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/automation/object.h"
#include "platform/automation/variant.h"
#include "platform/db/field_type.h"

namespace db {

enum class CursorKind { ForwardOnly, Keyset, Dynamic, Static };
enum class LockKind { ReadOnly, Pessimistic, Optimistic, BatchOptimistic };
enum class EditMode { None, Editing, Adding };

// A field's value that a new row is inserted with.
struct FieldValue {
    std::string field;  // the set's name for it, as setValue takes it
    automation::Variant value;
};

struct FieldInfo {
    std::string name;    // as the statement names it, alias included
    FieldType type = FieldType::Unknown;
    std::string table;   // the table the column comes from; empty for an expression
    std::string column;  // its name in that table
    bool updatable = false;
    int definedSize = 0;  // an updatable short-text column: the most characters it takes; 0: no limit
};

class ConnectionCore;
struct RecordsetState;

class Recordset : public automation::Object {
public:
    ~Recordset() override;  // abandons a pending edit; never throws
    Recordset(const Recordset&) = delete;
    Recordset& operator=(const Recordset&) = delete;

    const automation::ClassInfo& classInfo() const override;

    bool isOpen() const;
    void close();  // abandons a pending edit

    // Position. An empty set is at BOF and EOF at once.
    bool eof() const;
    bool bof() const;
    void moveNext();      // raises NoCurrentRecord when already at EOF
    void movePrevious();  // raises NoCurrentRecord when already at BOF
    void moveFirst();
    void moveLast();      // raises NoCurrentRecord when the set has no row
    long recordCount() const;

    // Fields. Names are matched without regard to case; the first of two equal names wins.
    std::size_t fieldCount() const;
    const std::vector<FieldInfo>& fields() const;
    const FieldInfo& field(std::size_t index) const;  // raises ItemNotFound
    std::optional<std::size_t> fieldIndex(std::string_view name) const;
    bool hasField(std::string_view name) const;

    // Values of the current row (of the pending edit, when there is one): Null as Null,
    // bytes as Bytes. Raise NoCurrentRecord at BOF/EOF or on a deleted row, ItemNotFound for
    // an unknown field.
    automation::Variant value(std::string_view name) const;
    automation::Variant value(std::size_t index) const;
    // Writes into the pending edit (beginning one on the current row when none is pending);
    // the value is converted to the column's type. Raise NotUpdatable for a read-only set or
    // column.
    void setValue(std::string_view name, const automation::Variant& value);
    void setValue(std::size_t index, const automation::Variant& value);

    // Editing.
    bool updatable() const;
    EditMode editMode() const;
    // The new row becomes current; its autonumber key is readable now. The values are written
    // by the insert, each converted to its column's type as setValue converts it, and stay in the
    // row until changed; a field that is not updatable, or the autonumber key, is refused.
    void addNew(const std::vector<FieldValue>& values = {});
    void update();        // saves the pending edit; the row stays current
    void cancelUpdate();  // abandons the pending edit; after AddNew, the old position returns
    void deleteCurrent(); // deletes the current row; the position stays on it until a move

private:
    friend class ConnectionCore;
    explicit Recordset(std::unique_ptr<RecordsetState>);
    std::unique_ptr<RecordsetState> s_;
};

using RecordsetRef = std::shared_ptr<Recordset>;

}  // namespace db
