#pragma once
// Brings the outcome the issuing process wrote on the CFD server back into the host documents:
// the issue and cancel statuses with their error texts and, by document type, the issue date,
// number and series; a document done for the first time also gets its stamp files and stamp
// data (stamp_import.h).

#include <cstdint>

#include "platform/db/connection.h"
#include "platform/db/recordset.h"

namespace cfd {

// Every pending document (either status 2, -1 or -2) of the four types, in the order 5, 6, 7, 8.
// Credit and charge notes share a table and are offered under both types; only the type they
// were uploaded under finds a server row. Failures of its own queries are raised.
void refreshCFDStatusFromServer(db::Connection* conn);

// One document by type and key; nothing when the host has no such row. Failures of its own
// query (an unknown type) are raised.
void refreshDocumentCFDStatus(db::Connection* conn, std::int16_t documentType, std::int32_t documentId);

// The copy for one host row that the caller has open for update, from the server row of this
// company (nothing without a registered company). Statuses and error texts are copied as the
// server holds them, except a status the host has queued (1), which is kept; the date, number and series only when the server has a
// value, so that a document still waiting keeps the ones the host gave it. A document done on
// the server is marked done (3) only once its stamp data is imported; until then the host row
// stays handed over (2), so that a later pull-back tries again. Every failure is shown in a box
// titled "SetCFDStatus" and ends the copy; what was saved before stays saved.
// documentId receives the row's key.
void setCFDStatus(db::Connection* conn, db::Recordset& row, std::int32_t& documentId, std::int16_t documentType);

}  // namespace cfd
