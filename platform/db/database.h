#pragma once
// The DAO view of a database file, for the report and label components: a database opened by
// path with a connect text, recordsets with DAO's field types, the database kept by reference.
// It is a Connection underneath; the caller hands it on as an object reference in a Variant.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/automation/object.h"
#include "platform/automation/variant.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"

namespace db {

enum class RecordsetKind { Table, Dynaset, Snapshot, ForwardOnly };

class Database : public automation::Object {
public:
    // The connect text is "MS Access" followed by an optional ";PWD=..." clause (SQLite files
    // carry no password; the clause is accepted and not used), or empty.
    static std::shared_ptr<Database> open(const std::string& path, bool exclusive = false, bool readOnly = false,
                                          std::string_view connect = {});
    // The DAO view of a connection already open (shares it; Close leaves it open).
    static std::shared_ptr<Database> over(std::shared_ptr<Connection>);

    ~Database() override;
    const automation::ClassInfo& classInfo() const override;

    // The file path.
    const std::string& name() const;
    // A query text, or the name of a table or saved query (all its rows).
    std::shared_ptr<Recordset> openRecordset(std::string_view sqlOrName, RecordsetKind kind = RecordsetKind::Dynaset,
                                             const std::vector<automation::Variant>& params = {});
    // The same rows read one at a time, for a single walk of a large result (row_reader.h).
    std::unique_ptr<RowReader> readRows(std::string_view sqlOrName, const std::vector<automation::Variant>& params = {});
    long execute(std::string_view sql, const std::vector<automation::Variant>& params = {});
    void close();
    bool isOpen() const;
    bool readOnly() const { return readOnly_; }

    Connection& connection() { return *conn_; }

private:
    Database(std::shared_ptr<Connection>, bool readOnly, bool ownsConnection);
    std::shared_ptr<Connection> conn_;
    bool readOnly_ = false;
    bool ownsConnection_ = false;  // Close closes only a connection the view opened itself
};

using DatabaseRef = std::shared_ptr<Database>;

}  // namespace db
