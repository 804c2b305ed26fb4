#pragma once
// The driver's side of the ODBC wire: UTF-16 texts to and from UTF-8, texts copied into the
// caller's buffers as ODBC cuts them, and the attributes of a connection text.

#include <sql.h>

#include <map>
#include <string>

namespace fake_sqlserver::wire {

std::string fromWide(const SQLWCHAR* text, SQLINTEGER length);  // length in characters, or SQL_NTS
std::u16string toWide(const std::string& utf8);

// Copies a text into a buffer of `bytes` bytes, cut to fit, with its terminating zero; *needed
// is the whole text's length in bytes (without the zero).
SQLRETURN putWide(const std::string& text, SQLPOINTER buffer, SQLLEN bytes, SQLLEN* needed);
SQLRETURN putNarrow(const std::string& text, SQLPOINTER buffer, SQLLEN bytes, SQLLEN* needed);

// "key=value;..." of a connection text (a value in braces may hold ";"), keys in upper case.
std::map<std::string, std::string> attributes(const std::string& text);

}  // namespace fake_sqlserver::wire
