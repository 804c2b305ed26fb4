#include "cfd/document_tables.h"

#include "platform/automation/error.h"

namespace cfd {

namespace {

struct Extra {
    std::int16_t type;
    std::string_view lineTable;
    std::string_view dateColumn;
    std::string_view detailTable;
    std::string_view serverKind;
};

constexpr Extra extras[] = {
    {core::DocumentType::Invoice, "tvInvoicesItems", "Date Invoice", "tvInvoicesCFD", "Factura"},
    {core::DocumentType::CreditNote, "tvCreditNotesItems", "Date Credit Note", "tvCreditNotesCFD", "Nota de Credito"},
    {core::DocumentType::ChargeNote, "tvCreditNotesItems", "Date Credit Note", "tvCreditNotesCFD", "Nota de Cargo"},
    {core::DocumentType::FeeReceipt, "tvHonoraryNotesItems", "Date HonoraryNote", "tvHonoraryNotesCFD",
     "Nota de honorario"},
};

const Extra& extraOf(std::int16_t documentType) {
    for (const auto& extra : extras)
        if (extra.type == documentType) return extra;
    automation::raise(automation::errors::ObjectError,
                      "El tipo de documento " + std::to_string(documentType) + " no es un documento CFD");
}

std::string keyCondition(const core::DocumentTypeInfo& info, std::int32_t documentId) {
    return " WHERE " + std::string(info.keyField) + "=" + std::to_string(documentId);
}

}  // namespace

bool isCFDDocumentType(std::int16_t documentType) {
    for (const auto& extra : extras)
        if (extra.type == documentType) return true;
    return false;
}

DocumentTables documentTables(std::int16_t documentType) {
    const Extra& extra = extraOf(documentType);
    return DocumentTables{*core::documentTypeInfo(documentType), extra.lineTable, extra.dateColumn, extra.detailTable};
}

std::string headerQuery(std::int16_t documentType, std::int32_t documentId) {
    const auto tables = documentTables(documentType);
    return "SELECT * FROM " + std::string(tables.info.table) + keyCondition(tables.info, documentId);
}

std::string linesQuery(std::int16_t documentType, std::int32_t documentId, bool ordered) {
    const auto tables = documentTables(documentType);
    return "SELECT * FROM " + std::string(tables.lineTable) + keyCondition(tables.info, documentId) +
           (ordered ? " ORDER BY LineNbr" : "");
}

std::string headerQueryByKey(std::int16_t documentType) {
    const auto tables = documentTables(documentType);
    return "SELECT * FROM " + std::string(tables.info.table) + " WHERE " + std::string(tables.info.keyField) + "=?";
}

std::string linesQueryByKey(std::int16_t documentType) {
    const auto tables = documentTables(documentType);
    return "SELECT * FROM " + std::string(tables.lineTable) + " WHERE " + std::string(tables.info.keyField) +
           "=? ORDER BY LineNbr";
}

std::string serverDocumentKind(std::int16_t documentType) { return std::string(extraOf(documentType).serverKind); }

}  // namespace cfd
