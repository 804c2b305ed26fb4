#pragma once
// The two mails of a document: its files to the customer (SendByMail) and a failure report to
// the maker's support (ReportErrorByMail) through the maker's mail component. Neither changes
// the document.

#include <functional>

#include "cfdi/model/document.h"
#include "platform/automation/object.h"

namespace cfdi::run {

// Configuration keys of the error reports: the sender, and the recipients (";"-separated) used
// when the account names none.
inline constexpr const char* ErrorReportSenderKey = "ErrorReportSender";
inline constexpr const char* ErrorReportRecipientsKey = "ErrorReportRecipients";

// Mails the stamped document's HTML, PDF and XML files (all when forced, else those the
// after-run attach flags choose) to the customer, sending it or opening it for the user as the
// setting "CFDSendMail" says. A stamped document's XML is attached only as its stamped CFDI,
// brought back first when the file does not hold it (document_file_open.h); one that cannot be
// is left out after a message. False, after a message, when the customer has no address; false
// when no file was chosen. Lookups and file naming raise their failures to the caller.
bool sendByMail(model::Document& document, bool forceSend);

// Sends the document's kind, ids, account flags and error text to the support recipients.
// Never fails: a missing mail component or a refused mail is written to the diagnostic log.
void reportErrorByMail(const model::Document& document);

// Creates the mail component; by default by its program identifier.
std::function<automation::ObjectRef()>& mailComponentFactory();
void resetMailComponentFactory();

}  // namespace cfdi::run
