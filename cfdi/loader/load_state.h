#pragma once
// What one call of clsDocuments.Load shares between its steps: the connection, the choices made
// before the first row and the open header and issuer queries. Nothing of it outlives the call.

#include <memory>
#include <string>

#include "cfdi/model/document.h"
#include "platform/db/connection.h"

namespace cfdi::loader {

struct LoadState {
    db::Connection* conn = nullptr;
    std::int16_t documentTypeId = 0;
    bool newerLayout = false;     // VersionZVK 10
    std::string typeWord;         // "FACTURA", ... or empty
    std::string headerView;       // empty for a type without views in the older layout
    std::string itemView;
    std::string discountView;
    bool cascadingDiscounts = false;
    std::shared_ptr<db::Recordset> issuer;  // never moved: its first row is the issuer
    std::shared_ptr<db::Recordset> header;  // positioned on the document being filled
};

// Sums of the absolute list amounts of a document's negative lines, by transferred IVA rate.
struct NegativePools {
    double total = 0;
    double rate0 = 0;
    double rate11 = 0;
    double rate16 = 0;
    double otherRates = 0;
};

using model::Document;

// The steps of one header row, in the order the loader runs them.
// Stored status and stamp fields, issuer fields, then the bank accounts of `bankQuery`.
void setStoredAndIssuerFields(const LoadState& state, Document& document, db::Recordset& bankQuery);
// Receiver, totals and form of payment, up to (not including) the method of payment.
void setReceiverAndTotals(const LoadState& state, Document& document);
// Commercial extension and addenda fields (with the method of payment in its place), then the
// document discounts in the cascading-discount mode.
void setExtensionFields(const LoadState& state, Document& document);
void readDocumentDiscounts(const LoadState& state, Document& document);
// The lines and their taxes; gives the negative-line pools.
NegativePools readItems(const LoadState& state, Document& document);
// Adds a line's transferred IVA to the document's pair of its rate (0, 11 or 16, exactly) and
// to the document's transferred IVA.
void addTransferredIva(Document& document, const model::DocumentItem& line);
// Discount merge or negative-line spreading, then the document's CFDI amounts and totals.
void settleDiscounts(const LoadState& state, Document& document, const NegativePools& pools);
// The host's figures as the CFDI carries them: lines shown before the document's discounts,
// amounts in cents, the host's subtotal and total, the discount and taxes taking what rounding
// leaves; a document whose own figures do not add up is refused (Document::amountsRefusal).
// `linesCarryTheirDiscounts`: each line's discount amount is its part of the document's
// discounts (merged lines or a spread rebate); otherwise the discounts are shared by amount.
void settleCfdiAmounts(Document& document, bool linesCarryTheirDiscounts);

// The bank-account query of the current header row (opened before the document exists).
std::shared_ptr<db::Recordset> openBankAccounts(const LoadState& state);

}  // namespace cfdi::loader
