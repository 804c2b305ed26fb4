#include "cfdi/run/document_tables.h"

#include "platform/automation/error.h"

namespace cfdi::run {

namespace {

DocumentTables olderLayout(std::int32_t documentTypeId) {
    switch (documentTypeId) {
        case 5:
        case 10:
            return {"SELECT DocumentCFDID, CFDStatusID, CFDStatusCancelledID, [Date Invoice] as DateDocument, "
                    "CFDStatusError, CFDStatusCancelledError, SeriesInvoiceNumber as Serial, InvoiceNumber as Folio, "
                    "DateCancel as CancelledOn, Canceled FROM tvInvoices WHERE InvoiceID=",
                    "SELECT *, InvoiceID as DocumentID FROM tvInvoicesCFD WHERE InvoiceID=",
                    "SELECT InvoiceID as DocumentID FROM tvInvoicesCFD WHERE CFDIFolioFiscal=? AND InvoiceID<>", false};
        case 6:
        case 7:
            return {"SELECT DocumentCFDID, CFDStatusID, CFDStatusCancelledID, [Date Credit Note] as DateDocument, "
                    "CFDStatusError, CFDStatusCancelledError, Serial, CreditNoteNo as Folio, DateCancel as "
                    "CancelledOn, Canceled FROM tvCreditNotes WHERE CreditNoteID=",
                    "SELECT *, CreditNoteID as DocumentID FROM tvCreditNotesCFD WHERE CreditNoteID=",
                    "SELECT CreditNoteID as DocumentID FROM tvCreditNotesCFD WHERE CFDIFolioFiscal=? AND CreditNoteID<>",
                    true};
        case 8:
        case 9:
            return {"SELECT DocumentCFDID, CFDStatusID, CFDStatusCancelledID, [Date HonoraryNote] as DateDocument, "
                    "CFDStatusError, CFDStatusCancelledError, SeriesHonoraryNoteNumber as Serial, HonoraryNoteNumber "
                    "as Folio, DateCancel as CancelledOn, Canceled FROM tvHonoraryNotes WHERE HonoraryNoteID=",
                    "SELECT *, HonoraryNoteID as DocumentID FROM tvHonoraryNotesCFD WHERE HonoraryNoteID=",
                    "SELECT HonoraryNoteID as DocumentID FROM tvHonoraryNotesCFD WHERE CFDIFolioFiscal=? AND "
                    "HonoraryNoteID<>",
                    false};
        default:
            throw automation::AutomationError(automation::errors::InvalidCall,
                                              "Tipo de documento desconocido: " + std::to_string(documentTypeId));
    }
}

}  // namespace

DocumentTables documentTables(std::int32_t layout, std::int32_t documentTypeId) {
    if (layout == 10)
        return {"SELECT *, CFDDocumentID as DocumentCFDID, CFDStatusCancelError as CFDStatusCancelledError, FolioPrefix "
                "as Serial FROM docDocument WHERE DocumentID=",
                "SELECT * FROM docDocumentCFD WHERE DocumentID=",
                "SELECT DocumentID FROM docDocumentCFD WHERE CFDIFolioFiscal=? AND DocumentID<>", false};
    return olderLayout(documentTypeId);
}

}  // namespace cfdi::run
