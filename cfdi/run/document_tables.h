#pragma once
// Where the host keeps one document and its stamp data, by layout and (older layout) by kind.

#include <cstdint>
#include <string>

namespace cfdi::run {

struct DocumentTables {
    // The document's own row, its columns named as the model names them (DocumentCFDID,
    // DateDocument, CFDStatusCancelledError, Serial, Folio, CancelledOn ...); the key follows.
    std::string documentRowQuery;
    // The document's stamp-data row, its key column also readable as DocumentID; the key follows.
    std::string cfdRowQuery;
    // The key (as DocumentID) of the first other document of the stamp-data table holding the
    // UUID given as the parameter; the document's own key follows.
    std::string uuidHolderQuery;
    // True for the credit-note kinds of the older layout, whose stamp table may still carry the
    // column of an earlier schema.
    bool creditNoteKind = false;
};

// Raises for a kind the older layout does not know.
DocumentTables documentTables(std::int32_t layout, std::int32_t documentTypeId);

}  // namespace cfdi::run
