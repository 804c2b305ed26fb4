#pragma once
// The rules every PAC client follows around a stamp, so that one sale gets one stamp and a
// stamp once received is never lost:
// - a document the PAC has stamped is never sent to be stamped again;
// - a stamp received is stored first, in one transaction with the document's status and
//   number, before any file is written; when it cannot be stored, the PAC's answer is written
//   to a recovery file beside the documents and the user is told so;
// - a failure after the stored stamp leaves the document stamped.

#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <string_view>

#include "cfdi/model/document.h"

namespace cfdi::pac {

// For a stamped document: shows why it is not sent again (title "Error al momento de timbrar")
// and gives true; the document is left as it was. False for any other document.
bool refuseStampedDocument(const model::Document& document);

// Keeps the stamp of a PAC's success answer. Marks the document stamped by `pac`, lets `take`
// read the stamp fields from the answer (and number the document), then stores the document
// at once through the "StoreStamp" operation, which raises when it cannot store it. A failure
// of `take` or of the store does not undo the stamp: the answer goes to a recovery file, the
// user is told (whatever ShowMsg says), RespuestaError holds the reason and the result is
// false; the caller then writes no files. True when the stamp is stored whole.
bool keepStamp(model::Document& document, std::int32_t pac, std::string_view answer, const std::function<void()>& take);

// The recovery file of a document's stamp: in the documents folder, named after the document
// id (and the UUID when known).
std::string recoveryFileName(const model::Document& document);

// What to say and record when a step after the stored stamp fails (files, QR, printed forms):
// the document stays stamped; the reason is shown under `title` and kept in RespuestaError.
void reportAfterStamp(model::Document& document, const std::exception& failure, std::string_view title);

}  // namespace cfdi::pac
