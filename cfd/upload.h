#pragma once
// `SendCFD`: copies one host document into the CFD server database and hands it over to the
// issuing process, or hands over the cancellation of a document already issued.
//
// The server row is the company's row of that document and type (docDocumentCFD keyed by
// BusinessEntityID, DocumentID and DocumentTypeID). It is written in two phases: stored with
// status -2 (being written) before its line rows are deleted and rewritten, and moved to 2
// (handed over) only after the last line row is stored, through an update that changes the
// status only where it still is -2. The whole upload is one transaction on the server.
//
// Nothing goes without a company registered on the server ("BusinessEntityID"). A document
// marked Canceled is never issued: when it has not been issued, its cancellation is settled on
// the host from what the server holds. A cancellation goes only onto the document's own server
// row; without one the user is told and the cancel status is left as it is.
//
// The statuses are tested and written on the document's own row, in the table of its type.
// Any failure is shown in an information box with the component's title, and the host statuses
// that stood at 1 (queued) go back to 0, so that the next run queues the document again;
// nothing is raised unless that last step fails itself.
//
// Returns true when the document was handed over to the server.

#include <cstdint>

#include "cfd/session.h"

namespace cfd {

bool sendCFD(const Session& session, std::int16_t documentType, std::int32_t documentId, bool forceProcess);

}  // namespace cfd
