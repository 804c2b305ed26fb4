#pragma once
// The stamp files of a document the issuing process has done: its XML and HTML, as the server
// row holds them, are written into the CFD documents folder under the document's CFD file
// names, read back, and the stamp data they carry (seal, certificate, original string,
// approval, fiscal folio, SAT seal, stamp image) is copied into the document's CFD detail row,
// which is added when missing. The HTML itself is not stored; the XML is.
//
// Failures are raised (a file the server does not hold yet among them): the caller (the
// status copy) reports them. Files written and detail
// rows saved before a failure stay.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/db/connection.h"
#include "platform/db/recordset.h"

namespace cfd {

// `server` is positioned on the document's docDocumentCFD row (CFDFileXML and CFDFileHTML).
// Gives the seal as the detail row holds it (wrapped; a line break alone for an XML without
// one), for the document's own CFDSello, which says that its files are in.
std::string importStamp(db::Connection* conn, const db::Recordset& server, std::int16_t documentType,
                        std::int32_t documentId);

// The text that follows the label in the HTML (the label exactly as written), up to the next
// "<" or the end, with every blank removed; "" when the label does not occur.
std::string valueAfterLabel(std::string_view html, std::string_view label);

}  // namespace cfd
