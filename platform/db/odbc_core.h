#pragma once
// A server engine under a connection, reached through ODBC (unixODBC): PostgreSQL through its
// driver, SQL Server through FreeTDS. The engine is asked its name once connected, and the
// statements in the Access dialect are translated for it. Internal to the layer.
//
// An updatable set needs a table with a one-column integer primary key that the engine fills
// (an identity or serial column): that key is the identity of its rows.

#include <sql.h>

#include <map>
#include <memory>
#include <string>

#include "platform/automation/error.h"
#include "platform/db/core.h"
#include "platform/db/odbc_statement.h"
#include "platform/db/sql_target.h"

namespace db {

class OdbcCore : public ConnectionCore {
public:
    // Connects with the whole ODBC connection text. `shown` is what the connection reaches
    // without its account, for dataSource() and the error texts; a failure's text never holds
    // the password.
    static std::shared_ptr<OdbcCore> connect(const std::string& connectionText, const std::string& shown,
                                             const std::string& password);
    ~OdbcCore() override;

    bool isOpen() const override { return dbc_ != SQL_NULL_HDBC; }
    bool isBroken() override;
    SqlTarget target() const { return target_; }

    std::string translate(std::string_view accessSql) const override;
    long run(std::string_view sql, const std::vector<automation::Variant>& params = {}) override;
    void script(std::string_view sql) override;
    std::shared_ptr<Recordset> query(std::string_view sql, bool updatable,
                                     const std::vector<automation::Variant>& params) override;

    std::optional<std::vector<ColumnInfo>> tableColumns(std::string_view table) override;
    bool hasTable(std::string_view name) override;

    std::int64_t insertRow(const std::string& table, const std::vector<std::string>& columns,
                           const std::vector<automation::Variant>& values) override;
    void restoreRow(const std::string& table, std::int64_t rowid, const std::vector<std::string>& columns,
                    const std::vector<automation::Variant>& values) override;
    void readRow(const std::string& table, std::int64_t rowid, const std::vector<FieldInfo>& fields,
                 std::vector<automation::Variant>& values) override;

    OdbcCore(SQLHENV, SQLHDBC, std::string shown, SqlTarget);

protected:
    std::string quote(std::string_view name) const override;
    std::string rowIdentity(const std::string& table) override;
    long runOnColumns(std::string_view sql, const std::vector<automation::Variant>& params, const std::string& table,
                      const std::vector<std::string>& columns) override;
    void closeEngine() noexcept override;
    bool transactionEnded() override;
    void openSavepoint(int id, bool outermost) override;
    void releaseSavepoint(int id, bool outermost) override;
    void rollbackSavepoint(int id, bool outermost) override;

private:
    SQLHDBC handle() const;  // raises ObjectClosed
    // A statement on the connection, whose failures tell whether the link is gone.
    odbc::Statement statement();
    // The driver's commit or rollback of a transaction it opened (manual-commit mode).
    void endTransaction(SQLSMALLINT completion);
    // Ends the outermost transaction as the engine's transactions end (server_transaction.h).
    void endServerTransaction(bool commit);
    long runTyped(std::string_view sql, const std::vector<automation::Variant>& params,
                  const std::vector<FieldType>& columns);
    // The types of the columns the parameters are written to, in order; the parameters after
    // `columns` are the row identity.
    std::vector<FieldType> parameterTypes(const std::string& table, const std::vector<std::string>& columns,
                                          std::size_t count);
    // A table's name as the catalog is asked it, and as its columns are kept by.
    std::string catalogName(std::string_view name) const;
    // The table's key column, the identity of its rows; empty when it has none.
    std::string keyColumn(const std::string& table);
    // The engine's failure says a column or table is not as it was read: the columns are read
    // again at their next use.
    void forgetColumnsOnChange(const automation::AutomationError& failure);
    // Forgets the columns of the tables whose columns, by number or sizes, are no longer as they
    // were read (another session added one, or widened a text).
    void forgetColumnsChangedElsewhere();

    SQLHENV env_;
    SQLHDBC dbc_;
    SqlTarget target_;
    bool transactionLost_ = false;
    bool linkLost_ = false;
    std::map<std::string, std::optional<std::vector<ColumnInfo>>> columns_;  // by catalogName
    // What the catalog said of each table's columns when they were read: their number and the
    // sum of their sizes.
    struct ColumnsShape {
        double count = 0;
        double limits = 0;
        bool operator==(const ColumnsShape&) const = default;
    };
    std::map<std::string, ColumnsShape> shapes_;
};

}  // namespace db
