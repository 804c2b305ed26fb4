#pragma once
// The numbers of the errors this layer raises. Every failure is an automation::AutomationError;
// a failure of the database engine carries the engine's own message as its description, so
// that the diagnostic log keeps it; the failures a clerk can act on (a busy database, a full
// disk) carry the numbers of the clerk's words (platform/automation/clerk_words.h), with the
// database as their subject.

#include "platform/automation/clerk_words.h"

namespace db::errors {

inline constexpr int DatabaseError = -2147467259;   // the engine refused a statement
inline constexpr int NoCurrentRecord = automation::errors::NoCurrentRecord;  // BOF or EOF, or the row was deleted
inline constexpr int ItemNotFound = automation::errors::ItemNotFound;  // no field of that name or position
// A statement names a column or a table the database does not have (the name as the subject).
inline constexpr int MissingColumn = automation::errors::MissingColumn;
inline constexpr int MissingTable = automation::errors::MissingTable;
inline constexpr int NotUpdatable = 3251;            // the operation needs an updatable set
inline constexpr int ObjectClosed = 3704;            // the connection or recordset is closed
inline constexpr int InvalidName = 3125;             // a name from data that is not plain
inline constexpr int NoTransaction = 3034;           // commit or rollback without a begin
inline constexpr int ProviderNotFound = 3706;        // a connection description we cannot serve
inline constexpr int Locked = automation::errors::DatabaseBusy;
// The server took the connection but not its user or password (the database as the subject).
inline constexpr int LoginRefused = automation::errors::DatabaseLoginRefused;
inline constexpr int CannotOpen = automation::errors::DatabaseUnreachable;  // its file or its server  // another held the write lock past the wait
inline constexpr int DiskFull = automation::errors::DiskFull;    // no space left for the database's file

}  // namespace db::errors
