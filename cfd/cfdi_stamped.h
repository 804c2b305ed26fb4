#pragma once
// The one rule by which the CFD road leaves alone a document the CFDI component has stamped:
// its CFD detail row ("<table>CFD": tvInvoicesCFD for invoices) holds a fiscal folio
// (CFDIFolioFiscal) and names the PAC that stamped it (PAC 1 or more). The CFD road never
// writes PAC, though its own stamp import brings a fiscal folio too, so a document it issued is
// never taken for one of these. Such a document is never changed, queued, uploaded, repaired,
// pulled back or printed from the CFD server's data: a server row for it (an upload the server
// refused before the business moved to CFDI, say) is told, never followed.

#include <cstdint>
#include <string>

#include "platform/db/connection.h"

namespace cfd {

// A condition in the host dialect on the rows of a document table (`table` and its key
// column `key`), true for the documents the CFDI component has stamped. "0=1" when the detail
// table does not have the columns the CFDI component writes (it never stamped there).
std::string cfdiStampedCondition(db::Connection* conn, const std::string& table, const std::string& key);

// The rule for one document.
bool isStampedByCfdiComponent(db::Connection* conn, const std::string& table, const std::string& key,
                              std::int32_t documentId);

// The rule where the CFD road meets one document of a type: true when the CFDI component
// stamped it, and then, when the CFD server holds a row of it for this company, that row is
// told once for the run (run_notices.h, Notice::StampedAsCfdi).
bool leftToCfdiComponent(db::Connection* conn, std::int16_t documentType, std::int32_t documentId);

}  // namespace cfd
