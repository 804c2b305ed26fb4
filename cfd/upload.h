#pragma once
// `SendCFD`: copies one host document into the CFD server database and hands it over to the
// issuing process, or hands over the cancellation of a document already issued.
//
// The server row is written in two phases: it is stored with status -2 (being written) before
// its line rows are deleted and rewritten, and moves to 2 (handed over) only after the last line
// row is stored, through an update that changes the status only where it still is -2.
//
// The host row whose statuses are tested and written is the row of the module's list (the
// session's module), which the caller keeps equal to the document row.
//
// Any failure is shown in an information box with the component's title, and the host statuses
// that stood at 1 (queued) go back to 0, so that the next run queues the document again;
// nothing is raised unless that last step fails itself.

#include <cstdint>

#include "cfd/session.h"

namespace cfd {

void sendCFD(const Session& session, std::int16_t documentType, std::int32_t documentId, bool forceProcess);

}  // namespace cfd
