#pragma once
// The numbers of the errors this layer raises. Every failure is an automation::AutomationError;
// a failure of the database engine carries the engine's own message as its description, so
// that the diagnostic log keeps it; the failures a clerk can act on (a busy database, a full
// disk, a read-only file) carry the numbers of the clerk's words
// (platform/automation/clerk_words.h), with the database as their subject.

#include "platform/automation/clerk_words.h"

namespace db::errors {

inline constexpr int DatabaseError = -2147467259;   // the engine refused a statement
inline constexpr int NoCurrentRecord = automation::errors::NoCurrentRecord;  // BOF or EOF, or the row was deleted
inline constexpr int ItemNotFound = automation::errors::ItemNotFound;  // no field of that name or position
// A statement names a column or a table the database does not have (the name as the subject).
inline constexpr int MissingColumn = automation::errors::MissingColumn;
inline constexpr int MissingTable = automation::errors::MissingTable;
// The operation needs an updatable set; the table as the subject when it is one the layer
// cannot write to.
inline constexpr int NotUpdatable = automation::errors::DatabaseNotUpdatable;
inline constexpr int ObjectClosed = 3704;            // the connection or recordset is closed
inline constexpr int InvalidName = 3125;             // a name from data that is not plain
inline constexpr int NoTransaction = 3034;           // commit or rollback without a begin
inline constexpr int ProviderNotFound = 3706;        // a connection description we cannot serve
// Another connection held the write lock past the wait: nothing of the transaction was done.
inline constexpr int Locked = automation::errors::DatabaseBusy;
// Other connections kept reading past the wait, and a transaction holding the write lock could
// not write its changes into the file (its commit, or a change too big to keep in memory): the
// transaction is still open and the caller rolls it back.
inline constexpr int InUse = automation::errors::DatabaseInUse;
// The database cannot be written: its file, its folder or the share it is on is read-only.
inline constexpr int ReadOnly = automation::errors::DatabaseReadOnly;
inline constexpr int CannotOpen = automation::errors::DatabaseUnreachable;  // its file or its server
// The file could not be read or written (an I/O error of the disk or the share): a number of
// its own, so that a caller tells the database's file from any other.
inline constexpr int FileFailed = automation::errors::DatabaseFileFailed;
// The file was read whole and found damaged (a page that is no page of the database): no
// statement can mend it; the administrator repairs it or restores a copy.
inline constexpr int Damaged = automation::errors::DatabaseDamaged;
// The server took the connection but not its user or password (the database as the subject).
inline constexpr int LoginRefused = automation::errors::DatabaseLoginRefused;
inline constexpr int DiskFull = automation::errors::DiskFull;    // no space left for the database's file

}  // namespace db::errors
