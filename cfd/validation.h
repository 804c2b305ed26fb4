#pragma once
// The checks a document passes before it is queued for the CFD server (`ValidData`), with the
// repairs they make on the way: the client's tax id without blanks and hyphens, the client's
// postal code zero-filled to five digits, and an invoice's line and header totals recomputed
// when they disagree. Only invoices (5) and fee receipts (8) are checked; the other types pass.

#include <cstdint>
#include <string>

#include "platform/db/connection.h"

namespace cfd {

struct DocumentCheck {
    enum class Outcome {
        Passed,   // every rule held (or the type is not checked, or the document is not found)
        Refused,  // `text` is the first rule the document breaks
        Failed,   // a run-time failure: `text` is its description
        Locked,   // another connection held the database past the wait: `text` says so
    };
    Outcome outcome = Outcome::Passed;
    std::string text;
};

// The checks and repairs. A run-time failure (database error, missing column) ends the check;
// repairs saved before it stay. An invoice the server has received (handed over, issued, or
// with a cancellation queued, under way or done) is never repaired: a difference between its
// lines and its header is only reported.
DocumentCheck checkDocument(db::Connection* conn, std::int16_t documentType, std::int32_t documentId);

// The entry class's ValidData: the empty text when the document passes, else the first broken
// rule's text, or the failure's description when the check could not finish.
std::string validData(db::Connection* conn, std::int16_t documentType, std::int32_t documentId);

}  // namespace cfd
