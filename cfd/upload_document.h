#pragma once
// One issue upload in progress: the server row being filled, the host document it is filled
// from, and what the steps settle for the steps after them.

#include <cstdint>
#include <memory>

#include "cfd/server_values.h"
#include "cfd/session.h"
#include "platform/db/recordset.h"

namespace cfd {

struct UploadDocument {
    const Session& session;
    db::Connection& host;
    db::Connection& serverConnection;
    db::Recordset& server;    // the docDocumentCFD row, not yet stored
    db::Recordset& document;  // the host document row
    std::int16_t type = 0;
    std::int32_t id = 0;
    std::int32_t businessEntityId = 0;
    bool onTest = false;
    std::int32_t clientId = 0;  // settled with the document kind
    double branchId = 0;        // settled with the payment and date columns
    std::shared_ptr<db::Recordset> lines;  // the document's lines, read once (documentLines)

    // Sets a header column (server_values.h).
    void set(std::string_view column, const automation::Variant& value) { ServerRow{server, id, 0}.set(column, value); }
};

// The header of an issue upload: key, version, party, amount, tax, payment and date columns,
// then the issuing branch and, for invoices, the retailer addenda.
void writeIssueHeader(UploadDocument& upload);

// The amount and tax columns, from CurrencyCode to ImporteGlobalDescuento.
void writeAmounts(UploadDocument& upload);

// The document's lines in LineNbr order, read the first time they are asked for and given again
// from their first line afterwards: the amounts and the line rows come from one read.
db::Recordset& documentLines(UploadDocument& upload);

// The tax base of the document's lines at a VAT rate (the lines' IEPS included).
double itemsTotalByVATRate(UploadDocument& upload, std::int16_t rate);

// The issuing branch's name and address (when the branch is set).
void writeBranch(UploadDocument& upload);
// The supplier number and the addenda columns of an invoice.
void writeAddenda(UploadDocument& upload);

// Deletes the server's line rows of the document and writes one per host line, in LineNbr
// order, each stored before the next is added.
void rewriteLines(UploadDocument& upload, std::int32_t documentCfdId);


}  // namespace cfd
