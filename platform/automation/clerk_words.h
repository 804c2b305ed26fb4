#pragma once
// The clerk's words: the one boundary where a failure of a lower layer becomes the Spanish
// sentence a clerk reads in a box. A layer that knows what failed raises it with a number that
// says so (below) and, where it knows it, the subject (AutomationError::subject: the file, the
// database, the setting, the server, the printer). clerkWords turns the failure into a sentence
// that says what happened and what to do, by its number, never by its text, and writes the
// original text to the diagnostic log (diagnostic_log.h). A failure of no kind below is the
// system's own and already speaks Spanish: its description is shown as it is.
//
// Every box that shows a caught failure shows clerkWords(failure), after a lead of its own that
// names the document or the work that was not done:
//     ui::inform("No se guardó la factura 12.\n" + automation::clerkWords(e), title);
// A run that meets one kind many times shows one box for the kind (failureKind), listing the
// documents.
//
// The kinds and the numbers that carry them:
//   DatabaseBusy       db::errors::Locked: another connection held the write lock past the wait;
//                      db::errors::InUse: another connection kept reading past the wait, so that a
//                      commit could not write (each told in its own words)
//   DatabaseReadOnly   db::errors::ReadOnly: the database (its file, its folder or the share it is
//                      on) cannot be written; the subject is the file
//   DatabaseUnreachable db::errors::CannotOpen: the database (its file, or its server) could not
//                      be opened; the subject is where it is, never an account or a password
//   DatabaseLoginRefused db::errors::LoginRefused: the database's server did not take the user or
//                      the password it was given (the database as the subject)
//   DiskFull           errors::DiskFull: a file or database write found no space (ENOSPC, EDQUOT,
//                      SQLITE_FULL)
//   FileMissing        errors::FileNotFound, PathNotFound (ENOENT, ENOTDIR)
//   FileAccess         PermissionDenied, PathFileAccessError, DeviceIOError (EACCES, EIO ...);
//                      db::errors::FileFailed: a database's file (the subject) that the disk or the
//                      share failed to read or write
//   DatabaseDamaged    db::errors::Damaged: the database's file (the subject) read whole and found
//                      damaged
//   WrongSetting       errors::WrongSetting (raiseWrongSetting): the setting and what it must hold
//   Network            the HTTP layer's transport errors (no answer, refused, timed out, TLS)
//   MailNotConfigured  mail::errors::NotConfigured: a mail setting stops the mail (the setting as the
//                      subject: SmtpServer missing, SmtpFrom missing, SmtpSecurity that does not
//                      encrypt the mail to another computer)
//   MailNotSent        mail::errors::SendFailed: the mail server could not take the mail
//   MailNoRecipient    mail::errors::NoRecipient: the mail names nobody to send it to
//   MailNotShown       mail::errors::DisplayFailed: the draft or the mail program (the drafts'
//                      folder as the subject when the draft could not be written there)
//   Printer            print::SpoolerError and the print layer's own failures
//   ServiceUnusable    errors::ServiceUnusable: a web service's description or answer the SOAP
//                      client cannot use (the service's address as the subject)
//   DatabaseNotUpdatable db::errors::NotUpdatable: a table the layer cannot write to (it has no
//                      key that identifies its rows; the table as the subject), or a set that is
//                      read only
//   DatabaseMissing    errors::MissingColumn, ItemNotFound, MissingTable: the database lacks a
//                      column or a table a query names (the column or table as the subject);
//                      NoCurrentRecord: a row that was to be there is not
// A std::filesystem::filesystem_error or std::system_error is read by its error number the same
// way. An AutomationError marked saidForTheClerk (its layer wrote it in Spanish, naming more than
// the kind's sentence would) is the system's own, whatever its number.

#include <exception>
#include <string>
#include <string_view>

#include "platform/automation/error.h"

namespace automation {

// The numbers of the kinds (besides errors::FileNotFound, DiskFull and WrongSetting of
// error.h); the layers' own names for them (db::errors, fs::errors, mail::errors,
// print::spooler_error) are these.
namespace errors {
inline constexpr int DatabaseBusy = 3218;
inline constexpr int DatabaseInUse = 3211;
inline constexpr int DatabaseReadOnly = 3027;
inline constexpr int DatabaseUnreachable = 3051;
inline constexpr int DatabaseLoginRefused = 3029;  // not a valid account name or password
inline constexpr int DatabaseNotUpdatable = 3251;  // the operation needs an updatable set
inline constexpr int DatabaseFileFailed = 3043;    // disk or network error
inline constexpr int DatabaseDamaged = 3049;       // the file is damaged
inline constexpr int DeviceIOError = 57;
inline constexpr int PermissionDenied = 70;
inline constexpr int PathFileAccessError = 75;
inline constexpr int PathNotFound = 76;
inline constexpr int MailNotConfigured = ObjectError + 0x2203;
inline constexpr int MailNotSent = ObjectError + 0x2204;
inline constexpr int MailNoRecipient = ObjectError + 0x2201;
inline constexpr int MailNotShown = ObjectError + 0x2205;
inline constexpr int ServiceUnusable = ObjectError + 0x2206;
inline constexpr int MissingColumn = ObjectError + 0x2207;
inline constexpr int MissingTable = ObjectError + 0x2208;
inline constexpr int ItemNotFound = 3265;  // a recordset has no field of that name
inline constexpr int NoCurrentRecord = 3021;  // a row that was to be there is not
// The print layer raises ObjectError + the spooler's error code.
inline constexpr int PrinterAccessDenied = ObjectError + 5;
inline constexpr int PrinterFailed = ObjectError + 31;
inline constexpr int PrinterNotSupported = ObjectError + 50;
inline constexpr int PrinterBadParameter = ObjectError + 87;
inline constexpr int PrintServiceUnreachable = ObjectError + 1722;
inline constexpr int PrinterNotFound = ObjectError + 1801;
}  // namespace errors

enum class FailureKind {
    Own,  // the system's own failure, in Spanish already
    DatabaseBusy,
    DatabaseReadOnly,
    DatabaseUnreachable,
    DatabaseLoginRefused,
    DiskFull,
    FileMissing,
    FileAccess,
    WrongSetting,
    Network,
    MailNotConfigured,
    MailNotSent,
    MailNoRecipient,
    MailNotShown,
    Printer,
    ServiceUnusable,
    DatabaseMissing,
    DatabaseNotUpdatable,
    DatabaseDamaged,
};

FailureKind failureKind(const std::exception& failure);

inline constexpr const char* PrintServiceUnreachableWords =
    "No se pudo conectar con el servicio de impresión. Revise que esté instalado y en marcha.";

// The sentence for the clerk; for a failure of a kind above, the original text is logged.
std::string clerkWords(const std::exception& failure);

// Raises the failure as the host gets it: its number and subject, its description in the
// clerk's words (the system's own failures and a wrong setting as they are). Called from the
// handler of that failure.
[[noreturn]] void raiseInClerksWords(const AutomationError& failure);

// The text ending in a full stop (added unless it ends in ".", "!" or "?"), so that a sentence
// may follow it.
std::string asSentence(std::string text);

// A setting holds a value of the wrong kind: "El parámetro 'X' tiene «v», que no es <what it
// must hold>; ...". shouldHold is Spanish with its article ("una fecha (dd/mm/aaaa)").
std::string wrongSettingWords(std::string_view setting, std::string_view value, std::string_view shouldHold);
[[noreturn]] void raiseWrongSetting(std::string_view setting, std::string_view value, std::string_view shouldHold);

}  // namespace automation
