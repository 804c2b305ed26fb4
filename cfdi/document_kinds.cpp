#include "cfdi/document_kinds.h"

#include "cfdi/thread_state.h"

namespace cfdi {

namespace {

constexpr DocumentKind kinds[] = {
    {DocumentTypes::Invoice, "FACTURA", "tvInvoices", "InvoiceID", "InvoiceNumber", "SeriesInvoiceNumber",
     "Date Invoice", "CFDFactura", 3, "vwCFDInvoices"},
    {DocumentTypes::CreditNote, "NOTA_DE_CREDITO", "tvCreditNotes", "CreditNoteID", "CreditNoteNo", "Serial",
     "Date Credit Note", "CFDNotaCredito", 4, "vwCFDCreditNotes"},
    {DocumentTypes::ChargeNote, "NOTA_DE_CARGO", "tvCreditNotes", "CreditNoteID", "CreditNoteNo", "Serial",
     "Date Credit Note", "CFDNotaCargo", 5, "vwCFDCreditNotes"},
    {DocumentTypes::FeeReceipt, "RECIBO_DE_HONORARIOS", "tvHonoraryNotes", "HonoraryNoteID", "HonoraryNoteNumber",
     "SeriesHonoraryNoteNumber", "Date HonoraryNote", "CFDNotaHonorario", 0, "vwCFDHonoraryNotes"},
    {DocumentTypes::LeaseReceipt, "RECIBO_DE_ARRENDAMIENTO", "tvHonoraryNotes", "HonoraryNoteID",
     "HonoraryNoteNumber", "SeriesHonoraryNoteNumber", "Date HonoraryNote", "CFDNotaArrendamiento", 0, "vwCFDHonoraryNotes"},
    {DocumentTypes::DonationReceipt, "RECIBO_DE_DONATIVOS", "tvInvoices", "InvoiceID", "InvoiceNumber",
     "SeriesInvoiceNumber", "Date Invoice", "CFDNotaDonativo", 0, "vwCFDInvoices"},
};

}  // namespace

const DocumentKind* documentKind(std::int32_t documentTypeId) {
    for (const auto& kind : kinds)
        if (kind.id == documentTypeId) return &kind;
    return nullptr;
}

std::string documentTypeName() {
    const DocumentKind* kind = documentKind(hostContext().documentTypeId);
    return kind ? std::string(kind->name) : std::string();
}

std::string getDocumentTableName() {
    if (!isOlderLayout()) return std::string(NewerLayoutTable::Table);
    const DocumentKind* kind = documentKind(hostContext().documentTypeId);
    return kind ? std::string(kind->table) : std::string();
}

std::string getDocumentKeyField() {
    if (!isOlderLayout()) return std::string(NewerLayoutTable::KeyField);
    const DocumentKind* kind = documentKind(hostContext().documentTypeId);
    return kind ? std::string(kind->keyField) : std::string();
}

void adjustNegativeLineInvoice(std::int16_t, std::int32_t) {}

}  // namespace cfdi
