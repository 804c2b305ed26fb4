#pragma once
// ODBC statements, for the server engine: one RAII class per handle, UTF-16 on the wire (the
// "W" calls), Variants in and out. Internal to the layer.

#include <sql.h>
#include <sqlext.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/automation/variant.h"
#include "platform/db/field_type.h"

namespace db::odbc {

std::u16string toWide(std::string_view utf8);
std::string fromWide(std::u16string_view);

// The diagnostic records of a handle, joined: the driver's and the engine's own messages.
std::string diagnostics(SQLSMALLINT handleType, SQLHANDLE);

// The SQLSTATE and the engine's own number of a handle's first diagnostic record.
struct DiagnosticCode {
    std::string state;
    SQLINTEGER native = 0;
};
DiagnosticCode firstDiagnostic(SQLSMALLINT handleType, SQLHANDLE);

// The connection was refused for its account: the engine did not take the user or the password
// (SQLSTATE class 28; SQL Server's login failure, 18456; PostgreSQL's refused password, which its
// driver reports as a failed connection).
bool isLoginRefused(const DiagnosticCode&, const std::string& diagnostics);

// Raises the failure a handle reports, with its diagnostics: as Locked when the engine gave up
// waiting for another session's lock; a failure that says the link to the server is gone (SQLSTATE
// class 08, or a session the server ended) also sets *linkLost when given.
[[noreturn]] void raiseFailure(SQLSMALLINT handleType, SQLHANDLE, bool* linkLost = nullptr);

// A result column as the driver describes it.
struct Column {
    std::string name;        // the label, alias included
    std::string baseColumn;  // the column it comes from; empty when the driver does not say
    FieldType type = FieldType::Unknown;
};

// The field type of an ODBC SQL type (SQL_INTEGER, SQL_WVARCHAR, SQL_TYPE_TIMESTAMP ...).
FieldType fieldTypeOfSqlType(SQLSMALLINT sqlType);

class Statement {
public:
    // linkLost, when given, is set by a failure that says the link to the server is gone.
    explicit Statement(SQLHDBC, bool* linkLost = nullptr);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Runs the text with its "?" parameters bound in order. `columns` gives, in the same order,
    // the type of the column each parameter is written to or compared with (Unknown, or none
    // given: the value's own type). The engine types a parameter by how it is bound, Null
    // included, and converts it to its column only where it converts implicitly: SQL Server
    // takes no character parameter, not even a Null one, into a binary column.
    void execute(std::string_view sql, const std::vector<automation::Variant>& params = {},
                 const std::vector<FieldType>& columns = {});
    // Runs a procedure call in the ODBC escape "{? = call name(?, ...)}" and returns its return
    // code, which comes back in the first parameter once every result is read; `params` are
    // the call's arguments, bound from the second on.
    int callForReturnCode(std::string_view sql, const std::vector<automation::Variant>& params);
    // What the statement run came to, once every result it gave is read. A trigger of a table
    // the statement writes gives its results before the statement's own, on SQL Server: the rows
    // its SELECTs read, and each of its statements' counts of rows changed unless it sets NOCOUNT
    // on. So the statement's own count is the last count given, and a batch's own answer (the
    // key a new row's insert reads back) is its last result with columns.
    struct Outcome {
        long rowsChanged = 0;                          // the last count given; 0 when none was
        std::optional<automation::Variant> lastAnswer;  // the first value of the last result with
                                                        // columns, of its first row; none without
    };
    Outcome readToTheEnd();
    // Rows changed by the statement run, as the current result gives them.
    long rowCount();
    int columnCount();
    Column column(int index);  // 0-based
    bool fetch();              // true while there is a row
    bool moreResults();        // the next statement of a script; false after the last
    // The value of a column of the row fetched (0-based, each column once, in order).
    automation::Variant value(int index, FieldType type);

private:
    void check(SQLRETURN);  // raises the driver's diagnostics on a failure
    // Binds the values as input parameters from the number `first` on, each as its column's
    // type when `columns` gives it.
    void bind(const std::vector<automation::Variant>& params, SQLUSMALLINT first = 1,
              const std::vector<FieldType>& columns = {});

    SQLHSTMT h_ = SQL_NULL_HSTMT;
    bool* linkLost_;
    std::vector<std::vector<unsigned char>> buffers_;  // the bound values, alive until execution
    std::vector<SQLLEN> lengths_;
    SQLINTEGER returnCode_ = 0;
    SQLLEN returnCodeLength_ = 0;
};

}  // namespace db::odbc
