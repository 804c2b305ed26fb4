#pragma once
// Brings the outcome the issuing process wrote on the CFD server back into the host documents:
// the issue and cancel statuses with their error texts and, by document type, the issue date,
// number and series; a document done for the first time also gets its stamp files and stamp
// data (stamp_import.h).
//
// Whether a done document's files are in is kept apart from its issue status. They come in when
// the document becomes done, written together with its status: whatever stamp data the server
// row holds are stored (its own CFDSello is filled once the XML is in, HTML or not); while a
// file cannot be brought in, the done status is written together with the mark that the
// document still owes it (files_due.h), and every pull-back visits it again. So no
// failure leaves a document done here without its data and unmarked; what an earlier version
// left so is found too. A document done with its data is never visited for it again. A document
// the CFDI component stamped is never touched (cfdi_stamped.h).

#include <cstdint>
#include <string>
#include <vector>

#include "platform/db/connection.h"
#include "platform/db/recordset.h"

namespace cfd {

// The documents of a table (`table` with its key column) a pull-back visits: pending (either
// status 2, -1 or -2), or done with their files owed under one of the types, unless the CFDI
// component stamped them. A condition in the host dialect, parenthesised; it only reads.
std::string pullBackCondition(db::Connection* conn, const std::string& table, const std::string& key,
                              const std::vector<std::int16_t>& types);

// Every document the pull-back visits, of the four types, in the order 5, 6, 7, 8.
// Credit and charge notes share a table and are offered under both types; only the type they
// were uploaded under finds a server row. Failures of its own queries are raised.
void refreshCFDStatusFromServer(db::Connection* conn);

// One document by type and key; nothing when the host has no such row. Failures of its own
// query (an unknown type) are raised.
void refreshDocumentCFDStatus(db::Connection* conn, std::int16_t documentType, std::int32_t documentId);

// The same for a caller that waits on the document and pulls it again and again (the waiting
// window): a failure the copy would show in its box (a host file that cannot be written, say) is
// raised instead, for the caller to tell once and stop waiting, since every later pull would fail
// alike. A host another run holds past the wait is noted as in the pull-back: the next pull
// takes the document.
void pullDocumentCFDStatus(db::Connection* conn, std::int16_t documentType, std::int32_t documentId);

// The copy for one host row that the caller has open for update, from the server row of this
// company (nothing without a registered company). Statuses and error texts are copied as the
// server holds them, except a status the host has queued (1), which is kept; the date, number
// and series only when the server has a value, so that a document still waiting keeps the ones
// the host gave it. A done document whose files cannot be brought in keeps status 3; the reason
// goes into its CFDStatusError and is told the first time only. Every failure is shown in a box
// titled "SetCFDStatus" and ends the copy; what was saved before stays saved. A host another run
// holds past the wait is told once for the call as not recorded (run_notices.h): nothing of the
// document was written, and the next pull-back takes it. A server out of reach
// (ServerOutOfReach) is raised: the run stops there. documentId receives the row's key.
void setCFDStatus(db::Connection* conn, db::Recordset& row, std::int32_t& documentId, std::int16_t documentType);

// The document's own row takes what the server holds of it, statuses the host had queued
// included: for a document the server has already received that the host still shows queued
// (another run handed it over first, or the host missed the end of an earlier upload). Files
// come in as in the pull-back. Failures are raised.
void takeServerStatus(db::Connection* conn, std::int16_t documentType, std::int32_t documentId);

}  // namespace cfd
