#include "conversion/invoice_run.h"

#include <algorithm>

#include "conversion/invoice_header.h"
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

InvoiceRun::InvoiceRun(Host& host, const InvoiceKind& kind, std::string operation)
    : host_(host), kind_(kind), operation_(std::move(operation)) {}

InvoiceRun::~InvoiceRun() {
    // Only an exception escaping the caller's loop leaves an invoice open: nothing of it stays.
    closeHeader();
    transaction_.reset();
    held_.reset();
}

db::Connection& InvoiceRun::conn() { return host_.conn; }

InvoiceRun::Place InvoiceRun::place(const Variant& partnerId) {
    const auto id = static_cast<std::int32_t>(core::toNumber(partnerId));
    if (id != 0 && id != partner_) {
        finishInvoice();
        partner_ = id;
        starting_ = true;
    }
    if (open_) return Place::SameInvoice;
    if (starting_) return Place::NewInvoice;
    if (id == 0) logSkipped("un documento sin cliente ni proveedor no se factura");
    return Place::PassedOver;
}

std::optional<std::string> InvoiceRun::lock() {
    if (transaction_) return std::nullopt;
    held_ = std::make_unique<core::HeldMessages>();
    try {
        transaction_ = std::make_unique<db::Transaction>(host_.conn);
        return std::nullopt;
    } catch (const std::exception& failure) {
        held_.reset();
        return describeFailure(failure);
    }
}

void InvoiceRun::releaseLock() {
    // Nothing was written under it: ending it undoes nothing.
    transaction_.reset();
    held_.reset();
}

std::optional<bool> InvoiceRun::invoicedAlready(std::string_view document, const std::function<bool()>& check) {
    if (const auto failure = lock()) {
        // No invoice is open: the partner's is given up, as a failed one is.
        failed_ = true;
        starting_ = false;
        logSkipped(*failure);
        ui::inform("No se pudo reservar la base de datos para facturar " + std::string(document) + "; no se facturó.\n" +
                       *failure,
                   core::componentName());
        return std::nullopt;
    }
    try {
        return check();
    } catch (const std::exception& failure) {
        // Unread, the mark cannot be trusted: the document is left as it is.
        const std::string description = describeFailure(failure);
        failed_ = true;
        logSkipped(description);
        ui::inform("No se pudo comprobar si " + std::string(document) + " ya tiene factura; no se facturó.\n" +
                       description,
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
        abandon(describeFailure(failure));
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
    open_ = false;
    failed_ = true;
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
    ui::inform("No se pudo crear la factura " + subject_ + "; no se guardó nada de ella.\n" + std::string(description),
               core::componentName());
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
        abandon(describeFailure(failure));
    }
}

void InvoiceRun::logSkipped(std::string_view description) const { core::logSkippedFailure(operation_, description); }

Variant InvoiceRun::dueDate(const Variant& paymentTerm, runtime::Date invoiceDate) {
    try {
        return invoiceDueDate(host_.conn, paymentTerm, invoiceDate);
    } catch (const std::exception& failure) {
        const std::string description = describeFailure(failure);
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
        const std::string description = describeFailure(failure);
        core::logSkippedFailure(operation, description);
        ui::inform("No se pudieron leer los documentos seleccionados; no se facturó ninguno.\n" + description,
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
