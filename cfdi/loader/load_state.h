#pragma once
// What one call of clsDocuments.Load shares between its steps: the connection, the choices made
// before the first row and the open header and issuer queries. Nothing of it outlives the call.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "cfdi/model/document.h"
#include "cfdi/model/line_taxes.h"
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
    double exempt = 0;  // rebates without VAT (their rate left empty), off the exempt lines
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

// One tax of the host's sale at one rate, as its lines (rebates included) book it.
struct HostTax {
    const model::LineTax* tax;
    double rate;
    std::vector<long long> lines;  // each line's tax as the view gives it, in millionths
    long long exact = 0;           // their sum
};
// What the host booked of a document, read before its rebates are spread over its lines
// (cfdi_amounts.cpp): each kept line's amount as the CFDI shows it (its booked amount before its
// own discount), what the lines book, what the rebates take off, and every tax by kind and rate.
// A line whose shown amount lies outside the rounding the authority allows of its quantity by
// its unit value refuses the document. `documentDiscountsApart`: the document's own discounts
// (the cascading mode) come off the lines' booked amounts besides, each a figure of its own.
struct Booking {
    std::map<const model::DocumentItem*, long long> shown;
    long long shownTotal = 0;
    long long kept = 0;     // the kept lines' booked amounts, after their own discounts
    long long rebates = 0;  // what the negative lines take off, as a positive amount
    long long documentDiscounts = 0;
    int discountFigures = 1;  // the figures that make the subtotal, a cent each
    std::vector<HostTax> taxes;
};
Booking readBooking(Document& document, bool documentDiscountsApart);
// Each tax of the document by kind and rate as its lines book it to the cent (tax_settling.cpp).
std::vector<HostTax> bookedTaxes(Document& document);
// The host's figures as the CFDI carries them (cfdi_amounts.cpp): each line as `booking` shows
// it, the host's subtotal and total, the discount what takes the lines to the subtotal. The
// lines' booked amounts, less the rebates and the document's own discounts, must make the
// subtotal to a cent per figure, and the lines as shown come to no less than it but by less than
// a cent (then shown in its decimals so as to make it); otherwise the document is refused
// (Document::amountsRefusal), never altered. `linesCarryTheirDiscounts`: each line's discount is
// its part of the document's discounts (merged lines or a spread rebate), and is written on it as
// what the CFDI shows.
void settleCfdiAmounts(Document& document, bool linesCarryTheirDiscounts, const Booking& booking);
// The document's taxes by the host's rule (tax_settling.cpp), every tax total of the document the
// sum of its lines' taxes, as the host booked it before the rebates were spread (`host`): every
// total its lines' taxes each rounded, or its exact sum rounded, to the cent or, a host that keeps
// finer figures, to four decimals (or the header's finer ones), a half away from zero or to the
// even unit; as the host's total tells. Where the total tells more than one way, the taxes lie
// within half a cent of each way's where such figures make it (a header's four decimals read
// before the cent; taxes to the cent as booked where every four-decimal way of the same total is
// within half a cent of them), else within half a cent of the four-decimal way's. Where no one
// rule makes it, each tax lies between the two. What a total's lines lack goes onto that tax's
// own lines. A host that keeps finer figures (a subtotal, taxes, or local taxes, which go out to
// the cent) and rounds its total to the cent, or keeps local taxes finer than the cent, is carried
// to the cent, each figure no further than its own rounding: taxes a host to the cent books under
// the subtotal's nearer cent; or each tax within half a cent of its finer figure, to the cent
// under that same cent, else in the finer decimals under the subtotal as booked; last, taxes to
// the cent under the subtotal's other cent (a total cut down). A total no such figures make is
// refused, the amounts named as booked. `subTotal` and `total` are the host's, in millionths;
// gives the subtotal (net of discounts) the CFDI carries.
long long settleTaxes(Document& document, long long subTotal, long long total, const std::vector<HostTax>& host);
// Refuses the document's figures, saying why in the clerk's words (the first refusal stands).
void refuseFigures(Document& document, const std::string& why);
// An amount in millionths as a refusal names it, with the decimals the host booked it in: one
// that shows fractions of a cent with four at least (as hosts that keep finer figures keep them,
// 1098.7510), any other with two.
std::string bookedText(long long amount);

// The bank-account query of the current header row (opened before the document exists).
std::shared_ptr<db::Recordset> openBankAccounts(const LoadState& state);

}  // namespace cfdi::loader
