#pragma once
// The Access SQL dialect, as the components write their statements, translated into the SQL
// of the engine in use: SQLite by default, or a server engine (PostgreSQL, SQL Server). A
// tokenizer walks the text once; nothing is matched over whole statements. For SQLite:
//
//   [name with blanks]    -> "name with blanks"
//   "text"                -> 'text' (Access reads double quotes as a text literal)
//   True / False          -> 1 / 0
//   #3/4/2014#, #2014-03-04 15:05#  -> '2014-03-04 00:00:00', '2014-03-04 15:05:00'
//   a & b & c             -> acc_concat(a, b, c)   (Null joins as ""; Null only when all are)
//   a / b                 -> a * 1.0 / b           (division is never integer division)
//   a Mod b               -> a % b
//   SELECT TOP n ...      -> SELECT ... LIMIT n    (also inside a parenthesised sub-query)
//   DELETE * FROM t       -> DELETE FROM t
//   DISTINCTROW           -> (dropped)
//   IIf, Nz, Val, Format, Left, Mid, DateAdd, ... ( -> acc_iif, acc_nz, ... (see functions.h)
//   Like                  -> Access wildcards, through the connection's like() function
//
// For a server engine, the same but:
//   [name]                -> "name" in lower case (PostgreSQL), [name] (SQL Server)
//   a & b & c             -> CONCAT(a, b, c)       (all Null gives "", not Null)
//   SELECT TOP n ...      -> stays TOP n on SQL Server
//   #date#                -> {ts '...'} on SQL Server
//   Like                  -> ILIKE on PostgreSQL   (ANSI wildcards % and _)
//   Nz, UCase, LCase, Len, Mid, Now -> the engine's own functions; others pass as written
//
// Anything else passes unchanged. Text literals are never touched.

#include <string>
#include <string_view>

#include "platform/db/sql_target.h"

namespace db {

std::string translateSql(std::string_view accessSql, SqlTarget target = SqlTarget::SQLite);

// The canonical stored form of a date literal's text (#...# contents): "m/d/yyyy",
// "yyyy-mm-dd", either with an optional "h:nn[:ss] [AM|PM]", or a time alone. Empty when the
// text is not a date.
std::string dateLiteral(std::string_view inside);

}  // namespace db
