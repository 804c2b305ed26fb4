#pragma once
// The host database password, kept beside the component in "DBPwd.ini" in the program's own
// scrambled form, and the clause that carries it in a connection text. The password is never
// logged or shown.

#include <string>
#include <string_view>

namespace core {

// ";PWD=<password>" for kind "DAO" (exact), ";Jet OLEDB:Database Password=<password>" for any
// other kind, "" when there is no password file. The file is read once per thread while it
// yields a password; its absence is remembered for the thread too.
std::string getDBPasswordString(std::string_view kind);

// The clause for a password: ";PWD=" for kind "DAO" (exact), else ";Jet OLEDB:Database Password=".
std::string passwordClause(std::string_view kind, const std::string& password);

// Unscrambles a password: each character's Windows-1252 code plus the scheme's shift, the
// scheme's blank code standing for a blank. The two values are configuration of the component
// ("DBPasswordShift", "DBPasswordBlankCode"); raises when they are missing or a code leaves
// the 8-bit range.
std::string decodeDBPassword(std::string_view scrambled);
// The same with the scheme of a named component's configuration (the report component reads
// the same file with its own configuration).
std::string decodeDBPassword(std::string_view scrambled, const std::string& component);

}  // namespace core
