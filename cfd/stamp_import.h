#pragma once
// The stamp files of a document the issuing process has done: its XML and HTML, as the server
// row holds them, are written into the CFD documents folder under the document's CFD file
// names, read back, and the stamp data they carry (seal, certificate, original string,
// approval, fiscal folio, SAT seal, stamp image) is copied into the document's CFD detail row,
// which is added when missing. The HTML itself is not stored; the XML is.
//
// The stamp data are read from the server row itself, so a file the server does not hold yet
// or one that cannot be written keeps only that file out: whatever the server holds is stored,
// and what is missing is given back as owed. Other failures (the detail table, the database)
// are raised for the caller (the status copy); files written and detail rows saved before such
// a failure stay, within the caller's transaction.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/db/connection.h"
#include "platform/db/recordset.h"

namespace cfd {

struct StampImport {
    // The server holds the XML: its stamp data are stored, and `seal` is the seal as the detail
    // row holds it (wrapped; a line break alone for an XML without one), for the document's own
    // CFDSello.
    bool xmlIn = false;
    std::string seal;
    // Why a file is not in yet (the clerk's words of the first reason); empty when both are.
    std::string owed;
};

// `server` is positioned on the document's docDocumentCFD row (CFDFileXML and CFDFileHTML).
// A printout of the document in the CFD subfolder (cfd/files: openCFD) made before the data
// that come in now is removed, so that the next opening prints it again with them.
StampImport importStamp(db::Connection* conn, const db::Recordset& server, std::int16_t documentType,
                        std::int32_t documentId);

// The text that follows the label in the HTML (the label exactly as written), up to the next
// "<" or the end, with every blank removed; "" when the label does not occur.
std::string valueAfterLabel(std::string_view html, std::string_view label);

}  // namespace cfd
