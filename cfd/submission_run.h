#pragma once
// `ProcessCFD`: submits the documents selected in one of the host's four document lists. The
// selected documents that are not yet submitted (or failed, or are to be cancelled) are checked
// and, when they pass, queued (status 1); the selected pending documents get their statuses
// back from the server; every queued document of the list's table is uploaded, selected or
// not; and the issuing process is asked to start at once.
//
// Returns true when the run completed (the host then reloads its list). A failure ends the run
// with its description in a box titled "Facturación electrónica"; rows saved before it stay.

#include "cfd/session.h"

namespace cfd {

bool processCFD(const Session& session);

}  // namespace cfd
