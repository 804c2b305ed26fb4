#include "conversion/invoice_run.h"

#include <algorithm>

#include "conversion/invoice_header.h"
#include "core/busy_host.h"
#include "core/component.h"
#include "core/diagnostics.h"
#include "core/held_messages.h"
#include "core/to_number.h"
#include "platform/automation/error.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/ui/message_box.h"

namespace conversion {

using automation::Variant;

InvoiceRun::InvoiceRun(Host& host, const InvoiceKind& kind, std::string operation, GivenUpList* givenUp)
    : host_(host), kind_(kind), operation_(std::move(operation)), givenUp_(givenUp ? givenUp : &ownGivenUp_) {}

InvoiceRun::~InvoiceRun() {
    // Only an exception escaping the caller's loop leaves an invoice open: nothing of it stays.
    closeHeader();
    transaction_.reset();
    held_.reset();
}

db::Connection& InvoiceRun::conn() { return host_.conn; }

InvoiceRun::Place InvoiceRun::place(const Variant& partnerId, std::string document) {
    const auto id = static_cast<std::int32_t>(core::toNumber(partnerId));
    if (id != 0 && id != partner_) {
        finishInvoice();
        partner_ = id;
        starting_ = true;
        givingUp_ = false;
        documents_.clear();
    }
    if (open_ || starting_) {
        documents_.push_back(std::move(document));
        return open_ ? Place::SameInvoice : Place::NewInvoice;
    }
    if (id == 0)
        logSkipped("un documento sin cliente ni proveedor no se factura");
    else if (givingUp_)
        givenUp_->passOver(std::move(document));
    return Place::PassedOver;
}

void InvoiceRun::giveUp(std::string reason) {
    failed_ = true;
    givingUp_ = true;
    givenUp_->add(open_ ? subject_ : std::string(), std::move(documents_), std::move(reason));
    documents_.clear();
}

void GivenUpList::add(std::string subject, std::vector<std::string> documents, std::string reason) {
    entries_.push_back({std::move(subject), std::move(documents), std::move(reason)});
}

void GivenUpList::passOver(std::string document) {
    if (!entries_.empty()) entries_.back().documents.push_back(std::move(document));
}

void GivenUpList::notTried(std::string document) {
    if (entries_.empty()) return;
    if (!entries_.back().subject.empty()) entries_.push_back({{}, {}, entries_.back().reason});
    entries_.back().documents.push_back(std::move(document));
}

// One box per cause: the documents of each partner whose invoice failed for it.
void GivenUpList::show() {
    const std::vector<GivenUp> entries = std::move(entries_);
    entries_.clear();
    std::vector<bool> shown(entries.size(), false);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (shown[i]) continue;
        std::string lines;
        std::size_t count = 0;
        for (std::size_t j = i; j < entries.size(); ++j) {
            if (shown[j] || entries[j].reason != entries[i].reason) continue;
            shown[j] = true;
            const GivenUp& g = entries[j];
            std::string names;
            for (const std::string& d : g.documents) names += (names.empty() ? "" : ", ") + d;
            lines += "- " + names + (g.subject.empty() ? std::string() : " (factura " + g.subject + ")") + "\n";
            count += g.documents.size();
        }
        const std::string lead = count == 1
                                     ? "No se facturó este documento; no se guardó nada de su factura:\n"
                                     : "No se facturaron estos documentos; no se guardó nada de sus facturas:\n";
        ui::inform(lead + lines + entries[i].reason, core::componentName());
    }
}

std::optional<std::string> InvoiceRun::lock() {
    if (transaction_) return std::nullopt;
    // One bounded wait per run: once another desk has kept the database past it (or it cannot
    // be written at all), the partners still to come are given up for the same cause at once.
    if (refusal_) return refusal_;
    held_ = std::make_unique<core::HeldMessages>();
    try {
        transaction_ = std::make_unique<db::Transaction>(host_.conn);
        return std::nullopt;
    } catch (const std::exception& failure) {
        held_.reset();
        return wordsFor(failure);
    }
}

std::string InvoiceRun::wordsFor(const std::exception& failure) {
    logSkipped(describeFailure(failure));
    std::string words = clerkWords(failure);
    if (core::isHostOutOfReach(failure) ||
        automation::failureKind(failure) == automation::FailureKind::DatabaseReadOnly)
        refusal_ = words;
    return words;
}

void InvoiceRun::giveUpPartner(std::string_view failure) {
    starting_ = false;
    if (open_) {
        abandon(failure);
    } else {
        giveUp(std::string(failure));
    }
}

void InvoiceRun::releaseLock() {
    // Nothing was written under it: ending it undoes nothing.
    transaction_.reset();
    held_.reset();
}

std::optional<bool> InvoiceRun::invoicedAlready(std::string_view document, const std::function<bool()>& check) {
    if (documents_.empty() || documents_.back() != document) documents_.emplace_back(document);
    if (const auto failure = lock()) {
        // The partner's invoice is given up, as a failed one is.
        giveUpPartner(*failure);
        return std::nullopt;
    }
    try {
        const bool invoiced = check();
        // Invoiced already, it is not one of this invoice's documents.
        if (invoiced && !documents_.empty() && documents_.back() == document) documents_.pop_back();
        return invoiced;
    } catch (const std::exception& failure) {
        // A host out of reach is no mark of this document's: the run gives up from here, as at
        // the lock, in the one box.
        if (core::isHostOutOfReach(failure)) {
            giveUpPartner(wordsFor(failure));
            return std::nullopt;
        }
        // Unread, the mark cannot be trusted: the document is left as it is.
        if (!documents_.empty() && documents_.back() == document) documents_.pop_back();
        failed_ = true;
        logSkipped(describeFailure(failure));
        ui::inform("No se pudo comprobar si " + std::string(document) + " ya tiene factura; no se facturó.\n" +
                       clerkWords(failure),
                   core::componentName());
        return std::nullopt;
    }
}

void InvoiceRun::begin(std::string subject, const std::function<void()>& start) {
    subject_ = std::move(subject);
    lineCounterAtStart_ = lineCounter_;
    invoiceId_ = 0;
    starting_ = false;
    open_ = true;
    if (const auto failure = lock()) {
        abandon(*failure);
        return;
    }
    step(start);
}

void InvoiceRun::step(const std::function<void()>& fn) {
    if (!open_) return;
    try {
        fn();
    } catch (const std::exception& failure) {
        abandon(wordsFor(failure));
    }
}

void InvoiceRun::closeHeader() {
    if (!header_) return;
    try {
        header_->close();
    } catch (const std::exception& failure) {
        // The rollback that follows removes whatever the set still held.
        logSkipped(describeFailure(failure));
    }
    header_.reset();
}

void InvoiceRun::abandon(std::string_view description) {
    if (!open_) return;
    giveUp(std::string(description));
    open_ = false;
    closeHeader();
    if (transaction_) {
        try {
            transaction_->rollback();
        } catch (const std::exception& failure) {
            logSkipped(describeFailure(failure));
        }
        transaction_.reset();
    }
    lineCounter_ = lineCounterAtStart_;
    invoiceId_ = 0;
    held_.reset();
}

db::Recordset& InvoiceRun::addHeaderRow() {
    closeHeader();
    header_ = host_.conn.openRecordset(std::string("SELECT * FROM ") + kind_.headerTable + " WHERE InvoiceID is Null",
                                       db::CursorKind::ForwardOnly, db::LockKind::Optimistic);
    header_->addNew();
    invoiceId_ = header_->value("InvoiceID").toLong();
    return *header_;
}

db::Recordset& InvoiceRun::header() {
    if (!header_) automation::raise(automation::errors::ObjectNotSet, "Object variable or With block variable not set");
    return *header_;
}

void InvoiceRun::finishInvoice() {
    if (!open_) return;
    try {
        if (invoiceId_ == 0) automation::raise(automation::errors::ObjectError, "La factura no tiene clave.");
        if (finishing_) finishing_(invoiceId_);
        if (header_) {
            header_->close();
            header_.reset();
        }
        transaction_->commit();
        transaction_.reset();
        created_.push_back(invoiceId_);
        open_ = false;
        held_.reset();
    } catch (const std::exception& failure) {
        // A commit refused because another desk kept reading counts as the run's one wait.
        abandon(wordsFor(failure));
    }
}

void InvoiceRun::logSkipped(std::string_view description) const { core::logSkippedFailure(operation_, description); }

Variant InvoiceRun::dueDate(const Variant& paymentTerm, runtime::Date invoiceDate) {
    try {
        return invoiceDueDate(host_.conn, paymentTerm, invoiceDate);
    } catch (const std::exception& failure) {
        // A host out of reach is no due date to leave out: the invoice is given up for it.
        if (core::isHostOutOfReach(failure)) throw;
        const std::string description = clerkWords(failure);
        if (std::find(dueDateFailures_.begin(), dueDateFailures_.end(), description) == dueDateFailures_.end())
            dueDateFailures_.push_back(description);
        return Variant::null();
    }
}

bool forEachSource(db::Connection& conn, std::string_view operation, const std::string& sql,
                   const std::function<void(const db::Recordset&)>& row) {
    std::shared_ptr<db::Recordset> rows;
    try {
        rows = conn.openRecordset(sql);
    } catch (const std::exception& failure) {
        core::logSkippedFailure(operation, describeFailure(failure));
        ui::inform("No se pudieron leer los documentos seleccionados; no se facturó ninguno.\n" + clerkWords(failure),
                   core::componentName());
        return false;
    }
    for (; !rows->eof(); rows->moveNext()) {
        try {
            row(*rows);
        } catch (const std::exception& failure) {
            core::logSkippedFailure(operation, describeFailure(failure));
        }
    }
    return true;
}

void InvoiceRun::forEachSource(const std::string& sql, const std::function<void(const db::Recordset&)>& document) {
    if (!conversion::forEachSource(host_.conn, operation_, sql, document)) failed_ = true;
}

void InvoiceRun::end() {
    finishInvoice();
    releaseLock();
    if (givenUp_ == &ownGivenUp_) ownGivenUp_.show();
    if (!dueDateFailures_.empty()) {
        std::string text = "No se pudo calcular la fecha de vencimiento; las facturas se guardaron sin ella.";
        for (const auto& description : dueDateFailures_) text += "\n" + description;
        ui::inform(text, core::componentName());
    }
    for (const auto id : created_) {
        try {
            if (!host_.openDocument)
                automation::raise(automation::errors::ObjectNotSet, "Object variable or With block variable not set");
            host_.openDocument(kind_.documentKind, id);
        } catch (const std::exception& failure) {
            logSkipped("OpenDocument " + std::string(kind_.documentKind) + " " + std::to_string(id) + ": " +
                       describeFailure(failure));
        }
    }
    // A run that failed and wrote nothing changed nothing the host shows.
    if (!failed_ || !created_.empty()) host_.refreshGrid = true;
}

}  // namespace conversion
