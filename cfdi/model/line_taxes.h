#pragma once
// The taxes a line carries, each with its base, rate and amount fields, and a document's taxes
// of one kind by rate. The loader settles every line's tax as the host books it, so
// that a document's tax of a kind and rate is the sum of its lines: the CFDI carries one entry
// per rate (VAT, IEPS, each local tax), each that sum.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "cfdi/model/records.h"

namespace cfdi::model {

class Document;

struct LineTax {
    std::string_view impuesto;  // as the CFDI names it: "IVA", "IEPS", "ISR", or "LOCAL"
    bool transferred;           // a tax added to the sale, else one withheld from it
    std::string_view label;     // as the clerk's messages name it
    double DocumentItem::*base;
    double DocumentItem::*rate;
    double DocumentItem::*amount;
};

extern const LineTax TransferredVat;
extern const LineTax Ieps;
extern const LineTax LocalTransferred;
extern const LineTax WithheldVat;
extern const LineTax WithheldIsr;
extern const LineTax LocalWithheld;

// Every tax of a line, the transferred ones first.
const std::array<const LineTax*, 6>& lineTaxes();

// Two rates are one when they read the same to six decimals.
bool sameRate(double a, double b);

// A rate as the CFDI writes it beside an amount: its plain decimals ("8", "26.5").
std::string rateText(double rate);

// One tax of a document at one rate: the sum of its lines' amounts at that rate.
struct TaxAtRate {
    double rate = 0;
    double amount = 0;
};

// The document's tax of that kind, one entry per rate its lines carry it at (lines whose
// amount of it is 0 name no rate), in the order the lines first name them; each amount is the
// sum of its lines, to the millionth (the decimals they are kept to: the cent, or a header's
// four).
std::vector<TaxAtRate> taxesByRate(Document& document, const LineTax& tax);

}  // namespace cfdi::model
