#pragma once
// One conversion run: source documents, read in partner order, become one invoice per partner.
//
// Each invoice is written all or nothing: its header, its lines and the marks on its source
// documents go in one transaction of the host connection, committed when the next partner's
// first document arrives or the run ends. The transaction holds the database's write lock from
// its start, and a document that may be invoiced only once is checked inside it: two runs over
// the same document, at the same moment, cannot both invoice it. A failure while writing an
// invoice (or to take the write lock for it, after the database layer's wait) rolls that invoice
// back and the run goes on with the next partner; the rest of the failed partner's documents are
// passed over. At the end of the run one message per cause names every document that was not
// invoiced, partner by partner. The run waits for the database once: when another desk kept it
// past the database layer's wait, at the lock or at a commit (a long read holds up the commit),
// or when the database cannot be written at all, the partners still to come are given up for the
// same cause at once.
// Only committed invoices are opened in the host, in the order they were started. While the
// write lock is held no box waits for the user: what the write has to say is shown once it is
// committed or rolled back.

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/automation/clerk_words.h"
#include "conversion/host.h"
#include "platform/automation/variant.h"
#include "platform/runtime/date.h"

namespace db {
class Recordset;
class Transaction;
}  // namespace db

namespace core {
class HeldMessages;
}

namespace conversion {

struct InvoiceKind {
    const char* headerTable;   // where the invoice row is added
    const char* lineTable;     // its lines, linked by InvoiceID
    const char* documentKind;  // the kind the host opens it as
};

inline constexpr InvoiceKind ClientInvoice{"tvInvoices", "tvInvoicesItems", "Invoice"};
inline constexpr InvoiceKind SupplierInvoice{"tvSupplierInvoice", "tvSupplierInvoicesItems", "SupplierInvoice"};

// The documents that a run, or several runs of one call, did not invoice, and why (in the
// clerk's words): told when the call ends, one box per cause, partner by partner.
class GivenUpList {
public:
    // subject names the invoice ("del cliente 5"); empty when it was not begun.
    void add(std::string subject, std::vector<std::string> documents, std::string reason);
    // One more document, passed over for the cause of the last one added.
    void passOver(std::string document);
    // One more document not tried, for the cause of the last one added, when it was to have an
    // invoice of its own: it is not listed as one of the last invoice's documents.
    void notTried(std::string document);
    bool empty() const { return entries_.empty(); }
    // Shows the boxes and forgets what they told.
    void show();

private:
    struct GivenUp {
        std::string subject;
        std::vector<std::string> documents;
        std::string reason;
    };
    std::vector<GivenUp> entries_;
};

class InvoiceRun {
public:
    // operation: the name the diagnostic log knows the run by. What the run gives up is told at
    // its end, or, given a list, gathered there for the caller to tell.
    InvoiceRun(Host& host, const InvoiceKind& kind, std::string operation, GivenUpList* givenUp = nullptr);
    ~InvoiceRun();
    InvoiceRun(const InvoiceRun&) = delete;
    InvoiceRun& operator=(const InvoiceRun&) = delete;

    enum class Place { NewInvoice, SameInvoice, PassedOver };

    // The partner break. A partner different from the one remembered finishes the invoice
    // being written; the new partner's invoice is then to be begun (NewInvoice, until the caller
    // calls begin). No partner (Null or 0), or the same one, continues the current invoice;
    // when there is none (the selection comes in ascending partner order, so documents without
    // partner come first, or the partner's invoice failed) the document is passed over.
    // document names it for the clerk ("la remisión 7003"): a document of an invoice that fails,
    // or passed over because its partner's invoice failed, is named at the end of the run.
    Place place(const automation::Variant& partnerId, std::string document);
    std::int32_t partner() const { return partner_; }

    // Whether a document that may be invoiced only once already is (`check`), asked under the
    // write lock of the transaction the invoice is written in (taken here when none is held):
    // no other run can invoice it between this answer and the commit. nullopt when the lock
    // cannot be taken (the partner's invoice is given up) or the check fails (the document is):
    // the run fails, and the message names the document ("el pago 9101"). A check that meets the
    // host out of reach (core/busy_host.h) gives the partner's invoice up as the lock does.
    std::optional<bool> invoicedAlready(std::string_view document, const std::function<bool()>& check);

    // Opens the invoice's transaction, unless invoicedAlready holds it already, and runs its
    // first step (adding the header row). subject names the invoice in a failure message
    // ("del cliente 5").
    void begin(std::string subject, const std::function<void()>& start);

    // Runs one step of the current invoice; does nothing when no invoice is being written.
    // A failure inside rolls the invoice back and reports it.
    void step(const std::function<void()>& fn);

    // Gives up the current invoice: rolls it back; why is shown at the end of the run.
    void abandon(std::string_view description);

    bool writing() const { return open_; }

    // Adds the invoice row ("SELECT * FROM <table> WHERE InvoiceID is Null") and lists its key,
    // which is readable at once. The set stays current until the invoice is finished.
    db::Recordset& addHeaderRow();
    db::Recordset& header();
    std::int32_t invoiceId() const { return invoiceId_; }

    // The line counter of the run, raised by one for each new line.
    std::int32_t nextLineNumber() { return ++lineCounter_; }

    // Work done on an invoice inside its transaction right before it is committed.
    void setFinishing(std::function<void(std::int32_t invoiceId)> fn) { finishing_ = std::move(fn); }

    Host& host() { return host_; }
    db::Connection& conn();

    // Records a failed statement that leaves no document half written, and goes on.
    void logSkipped(std::string_view description) const;

    // The invoice's due date (see invoiceDueDate); Null when its rule cannot be applied, which
    // the run reports once, at its end: a misconfigured rule must not keep the partner from
    // being invoiced. A host out of reach is raised (the invoice is given up for it).
    automation::Variant dueDate(const automation::Variant& paymentTerm, runtime::Date invoiceDate);

    // The source documents of the run (see forEachSource below).
    void forEachSource(const std::string& sql, const std::function<void(const db::Recordset&)>& document);

    // Finishes the last invoice, opens each committed invoice in the host, and sets RefreshGrid
    // unless the run failed without writing anything.
    void end();

    // Whether something of the run failed: an invoice given up or a list that could not be read.
    bool failed() const { return failed_; }
    // Whether the database refused a write as it would refuse every other: another connection
    // kept it past the wait (at the lock or at a commit), its file could not be read or written,
    // or it cannot be written. The run meets it once, and gives up what is still to come for that
    // cause without trying again.
    bool refusedByDatabase() const { return refusal_.has_value(); }

    const std::vector<std::int32_t>& created() const { return created_; }

private:
    void giveUp(std::string reason);
    // The partner's invoice given up before it was written, or rolled back while it was.
    void giveUpPartner(std::string_view failure);
    void finishInvoice();
    void closeHeader();
    // Takes the write lock (the transaction) unless it is held; the failure's description.
    std::optional<std::string> lock();
    // Logs the failure and gives its words; a refusal of the whole database is remembered.
    std::string wordsFor(const std::exception& failure);
    void releaseLock();

    Host& host_;
    InvoiceKind kind_;
    std::string operation_;
    std::int32_t partner_ = 0;
    bool starting_ = false;  // the partner's invoice is still to be begun
    bool open_ = false;      // an invoice is being written
    std::string subject_;
    std::unique_ptr<db::Transaction> transaction_;
    std::shared_ptr<db::Recordset> header_;
    std::int32_t invoiceId_ = 0;
    std::int32_t lineCounter_ = 0;
    std::int32_t lineCounterAtStart_ = 0;
    std::function<void(std::int32_t)> finishing_;
    std::vector<std::int32_t> created_;
    std::unique_ptr<core::HeldMessages> held_;
    std::vector<std::string> dueDateFailures_;
    std::vector<std::string> documents_;  // those of the partner's invoice, so far
    GivenUpList ownGivenUp_;
    GivenUpList* givenUp_;
    bool givingUp_ = false;  // the current partner's invoice was given up
    bool failed_ = false;
    std::optional<std::string> refusal_;  // why the database refused the run, when it refuses every write
};

// Walks the rows of the query (forward-only, read-only) in its order. A query that cannot be
// read is logged under the operation's name and shown to the user, and false returned; a row
// whose columns cannot be read is logged and passed over: it leaves nothing half written.
bool forEachSource(db::Connection& conn, std::string_view operation, const std::string& sql,
                   const std::function<void(const db::Recordset&)>& row);

using automation::describeFailure;
using automation::clerkWords;

}  // namespace conversion
