#pragma once
// The host tables of the four CFD document types beyond what core knows of them: the lines,
// the date column that the server's issue date goes to and the CFD detail table that holds the
// stamp data, and the statements that read one document.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/documents.h"

namespace cfd {

struct DocumentTables {
    const core::DocumentTypeInfo& info;  // table, key, number and series columns
    std::string_view lineTable;          // tvInvoicesItems
    std::string_view dateColumn;         // Date Invoice
    std::string_view detailTable;        // tvInvoicesCFD
};

// 5 to 8: the document types that go to the CFD server.
bool isCFDDocumentType(std::int16_t documentType);

// The tables of a document type; raises for a number other than 5 to 8.
DocumentTables documentTables(std::int16_t documentType);

// "SELECT * FROM tvInvoices WHERE InvoiceID=<id>"
std::string headerQuery(std::int16_t documentType, std::int32_t documentId);
// "SELECT * FROM tvInvoicesItems WHERE InvoiceID=<id>", " ORDER BY LineNbr" when ordered.
std::string linesQuery(std::int16_t documentType, std::int32_t documentId, bool ordered);
// The same two with the key as the one parameter ("InvoiceID=?"): one statement for every
// document of a run.
std::string headerQueryByKey(std::int16_t documentType);
std::string linesQueryByKey(std::int16_t documentType);

// The kind of document as the CFD server names it: "Factura", "Nota de Credito", ...
std::string serverDocumentKind(std::int16_t documentType);

}  // namespace cfd
