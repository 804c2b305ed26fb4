#pragma once
// What happens to each document a stamping run ends with stamped: its files opened on screen
// and the document mailed to its customer, as the host's settings say.

#include "cfdi/model/document.h"

namespace cfdi {

// Reads the after-run options from the settings into the thread's AfterProcessOptions: the
// modes "CFDOpenFilesAfterProcess" and "CFDEMailFilesAfterProcess" (1 = only for a run over one
// document, 2 = after every run, anything else = never) and the flags "CFDOpenPDF",
// "CFDOpenHTML", "CFDOpenXML", "CFDEmailPDF", "CFDEmailHTML", "CFDEmailXML" (not 0 = on).
// A mode beyond the 16-bit range raises.
void loadAfterProcessOptions();

// Opens the document's PDF, XML and HTML files (in that order, each when its option is on) and
// then mails it, not forced, when the mail option is on. A file that does not exist opens
// nothing and is not reported. Errors go to the caller.
void afterProcessOpenAndMail(model::Document& document);

}  // namespace cfdi
