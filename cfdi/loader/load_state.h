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
// Where a withheld IVA rate goes among the document's totals (its rate read to one decimal),
// and the rate the line then carries (0 keeps it); none for a rate of no bucket.
struct WithheldBucket {
    double rounded;
    double Document::*base;
    double Document::*amount;
    double rate;
};
const WithheldBucket* withheldBucket(double rate);

// Discount merge or negative-line spreading, then the document's CFDI amounts and totals.
void settleDiscounts(const LoadState& state, Document& document, const NegativePools& pools);
// The host's figures as the CFDI carries them (cfdi_amounts.cpp): each line shown before its
// discounts as quantity × unit value, the host's subtotal and total, the discount what takes
// the lines to the subtotal. A document whose figures the CFDI cannot hold exactly is refused
// (Document::amountsRefusal) rather than altered.
// `linesCarryTheirDiscounts`: each line's discount is its part of the document's discounts
// (merged lines or a spread rebate), and is written on it as what the CFDI shows.
void settleCfdiAmounts(Document& document, bool linesCarryTheirDiscounts);
// Each line's taxes to the cent as the host books them, and every tax total of the document
// the sum of its lines (tax_settling.cpp). When the host's total is not the subtotal with those
// sums, a tax total whose own sum rounds to what the total asks for (each at most a cent from
// its exact sum) takes it, on the lines where its rounding arose; beyond that the document is
// refused, both amounts named. `subTotal` and `total` are the host's, in millionths.
void settleTaxes(Document& document, long long subTotal, long long total);
// Refuses the document's figures, saying why in the clerk's words (the first refusal stands).
void refuseFigures(Document& document, const std::string& why);

// The bank-account query of the current header row (opened before the document exists).
std::shared_ptr<db::Recordset> openBankAccounts(const LoadState& state);

}  // namespace cfdi::loader
