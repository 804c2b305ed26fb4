#pragma once
// ODBC connection texts ("Driver={...};Server=...;Port=...;Database=...;Uid=...;Pwd=..." or
// "DSN=..."): how one is recognised, and the text handed to the driver manager, built from a
// connection description. Internal to the layer.

#include <string>
#include <string_view>

namespace db {

struct ConnectionDescription;

// The text names a driver or a data source name (Driver=, DSN= or FileDSN=).
bool isOdbcText(std::string_view text);

struct OdbcText {
    std::string full;      // for the driver manager: the account included
    std::string shown;     // the same without the account, for showing and error texts
    std::string password;  // kept only to keep it out of error texts
};

// From the description's data source (an ODBC text, or a data source name with the provider
// "MSDASQL"/"ODBC"), its catalog, user and password; values given in the text win.
OdbcText odbcText(const ConnectionDescription&);

}  // namespace db
