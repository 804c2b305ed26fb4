#pragma once
// The kinds of CFDI document and where each lives in the two host layouts. The routines without
// arguments answer for the context's current `DocumentTypeID` and `DataStructureVersion`.
//
// Whether a table exists is core::tableExists (the same probe serves both components).

#include <cstdint>
#include <string>
#include <string_view>

namespace cfdi {

namespace DocumentTypes {
inline constexpr std::int32_t Invoice = 5;
inline constexpr std::int32_t CreditNote = 6;
inline constexpr std::int32_t ChargeNote = 7;
inline constexpr std::int32_t FeeReceipt = 8;
inline constexpr std::int32_t LeaseReceipt = 9;
inline constexpr std::int32_t DonationReceipt = 10;
}  // namespace DocumentTypes

// One kind in the older layout; in the newer one every kind lives in `docDocument` (below).
struct DocumentKind {
    std::int32_t id;
    std::string_view name;            // "FACTURA": the word the file names carry
    std::string_view table;           // tvInvoices
    std::string_view keyField;        // InvoiceID
    std::string_view numberColumn;    // InvoiceNumber
    std::string_view seriesColumn;    // SeriesInvoiceNumber
    std::string_view dateColumn;      // Date Invoice
    std::string_view printWord;       // CFDFactura: the print template when the kind has none
    std::int16_t templateType;        // engProformatTemplates.DocumentType
    std::string_view cfdView;         // vwCFDInvoices: the host view the CFDI is loaded from
};

// The kind's row; nullptr outside 5 to 10.
const DocumentKind* documentKind(std::int32_t documentTypeId);

// The newer layout's one table and its columns.
namespace NewerLayoutTable {
inline constexpr std::string_view Table = "docDocument";
inline constexpr std::string_view KeyField = "DocumentID";
inline constexpr std::string_view NumberColumn = "Folio";
inline constexpr std::string_view SeriesColumn = "FolioPrefix";
inline constexpr std::string_view DateColumn = "DateDocument";
}  // namespace NewerLayoutTable

// "FACTURA" ... "RECIBO_DE_DONATIVOS" for the current kind; "" outside 5 to 10.
std::string documentTypeName();
// The current kind's table and key column: the older layout's for layout 9 ("" outside 5 to
// 10), `docDocument` / `DocumentID` for any other layout value (0 included).
std::string getDocumentTableName();
std::string getDocumentKeyField();

// The loader calls it for each older-layout invoice that has lines with a negative total. Such
// invoices are left as they are: the loader's after-items pass deals with their lines.
void adjustNegativeLineInvoice(std::int16_t documentTypeId, std::int32_t invoiceId);

}  // namespace cfdi
