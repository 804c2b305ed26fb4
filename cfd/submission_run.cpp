#include "cfd/submission_run.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "cfd/cfdi_stamped.h"
#include "cfd/run_notices.h"
#include "cfd/server_connection.h"
#include "cfd/status_sync.h"
#include "cfd/upload.h"
#include "cfd/validation.h"
#include "cfd/values.h"
#include "core/component.h"
#include "core/data_access.h"
#include "core/diagnostics.h"
#include "core/documents.h"
#include "core/selection.h"
#include "core/thread_state.h"
#include "core/to_number.h"
#include "platform/automation/clerk_words.h"
#include "platform/automation/error.h"
#include "platform/db/names.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui.h"

namespace cfd {

using automation::Variant;

namespace {

constexpr const char* RunTitle = "Facturación electrónica";

// What the list's table makes of the run.
struct RunKind {
    std::int16_t type = 0;     // 0: by the note's own TypeNote (credit and charge notes)
    std::string seriesColumn;  // empty: no series check
    std::string ticketCondition;
};

std::optional<RunKind> runKind(const std::string& table) {
    if (table == "tvInvoices") return RunKind{core::DocumentType::Invoice, "SeriesInvoiceNumber", "Ticket=0 AND "};
    if (table == "tvHonoraryNotes") return RunKind{core::DocumentType::FeeReceipt, "SeriesInvoiceNumber", ""};
    if (table == "tvCreditNotes") return RunKind{0, "", ""};
    return std::nullopt;
}

std::string trimBlanks(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

bool isStatusToQueue(const Variant& status) { return status.isNull() || isNumber(status, -1) || isNumber(status, 0); }

class Run {
public:
    explicit Run(const Session& session) : session_(session), conn_(session.conn) {}

    bool go() {
        core::requireConnection(conn_);
        // Nothing is checked, queued or uploaded for a company the server does not know.
        if (businessEntityId(conn_) == 0) {
            reportCompanyNotRegistered();
            return false;
        }

        table_ = core::getModuleTableName(conn_, session_.moduleId);
        key_ = core::getModuleFieldName(conn_, session_.moduleId);
        if (key_.empty()) {
            core::reportMissingModuleNames(session_.moduleId, core::componentName());
            return false;
        }
        if (!selectedKeys()) return false;

        const auto kind = runKind(table_);
        const double firstDone = core::toNumber(core::lookupField(conn_, "Min(" + db::quoteName(key_) + ") AS MinID",
                                                                  table_, "CFDStatusID=3 AND Deleted=0"));
        if (!kind)
            automation::raise(automation::errors::ObjectError,
                              "La lista " + table_ + " no es una lista de documentos CFD");
        kind_ = *kind;

        try {
            // A server that cannot be reached stops the run before anything is checked or
            // queued; opening it has told why.
            cfdServerConnection(conn_);
            checkAndQueue(firstDone);
            pullBackPending();
            if (uploadQueued() > 0)
                withCFDServerConnection(conn_, [](db::Connection& server) { requestImmediateProcessing(server); });
        } catch (const ServerOutOfReach& failure) {
            // Opening it may have told why already.
            stopUploads(failure.told() ? "" : failure.description(), "Vuelva a intentarlo más tarde.");
            return false;
        } catch (const std::exception& failure) {
            // Every document after it would meet it too: one message, not one a document.
            if (!stopsEveryUpload(failure)) throw;
            stopUploads("El envío a facturación electrónica se detuvo. " + clerkWords(failure), "");
            return false;
        }
        return true;
    }

private:
    db::Connection& host() { return core::requireConnection(conn_); }
    std::string quotedTable() const { return db::quoteName(table_); }
    std::string quotedKey() const { return db::quoteName(key_); }

    // Each note goes under its own kind: a credit note (TypeNote 0) as 6, a charge note as 7.
    std::int16_t typeOf(const db::Recordset& row) const {
        if (kind_.type != 0) return kind_.type;
        return core::toNumber(row.value("TypeNote")) == 0 ? core::DocumentType::CreditNote
                                                          : core::DocumentType::ChargeNote;
    }

    // The selection as a checked list of numbers; a message for none or a malformed one.
    bool selectedKeys() {
        const auto keys = core::parseSelection(session_.allIds);
        if (keys && keys->empty()) {
            ui::inform("Tiene que seleccionar una factura en la lista", RunTitle);
            return false;
        }
        if (!keys) {
            core::reportInvalidSelection(session_.allIds, RunTitle);
            return false;
        }
        keys_ = core::joinSelection(*keys);
        return true;
    }

    // A series the host's options do not register excludes the document (one message a run).
    // Each series is looked up once in the run.
    bool seriesRegistered(const db::Recordset& row) {
        if (kind_.seriesColumn.empty()) return true;
        const std::string series = row.value(kind_.seriesColumn).textOr("");
        if (trimBlanks(series).empty()) return true;
        auto known = registeredSeries_.find(series);
        if (known == registeredSeries_.end()) {
            const double id = core::toNumber(
                core::lookupField(conn_, "ID", "engCFD", "DocumentType=33 AND Serie=" + core::quoteText(series)));
            known = registeredSeries_.emplace(series, id > 0).first;
        }
        if (known->second) return true;
        if (++seriesMessages_ == 1)
            ui::inform("No se procesaran los documentos si la serie no esta dada de alta en opciones", "CFD");
        return false;
    }

    // One status of the document is to be queued (1). The checked documents are queued
    // together once the checks are over (queueChecked).
    void queue(const Variant& key, const char* column, const char* extraCondition, const Variant& before) {
        if (!isStatusToQueue(before)) return;
        toQueue_.push_back({key, column, extraCondition, before});
    }

    // Queues each status where it still is unset, not submitted or failed: another run may have
    // moved it since the selection was read, and its value stands. What it held is kept: a run
    // that stops, or a cancellation that cannot go, puts it back. One short transaction of the
    // host for the whole selection, with no box while it holds the lock; when another run holds
    // the host past the wait, these documents are left to it.
    void queueChecked() {
        const std::vector<ToQueue> pending = std::move(toQueue_);
        toQueue_.clear();
        if (pending.empty()) return;
        std::vector<Queued> queued;
        try {
            db::Transaction transaction(host());
            for (const ToQueue& q : pending) {
                const long changed = host().execute("UPDATE " + quotedTable() + " SET " + q.column + "=1 WHERE " +
                                                        quotedKey() + "=?" + q.extraCondition + " AND (" + q.column +
                                                        " Is Null OR " + q.column + " IN(-1,0))",
                                                    {Variant(q.key.toLong())});
                if (changed > 0) queued.push_back({q.key.toLong(), q.column, q.before});
            }
            transaction.commit();
        } catch (const std::exception& failure) {
            if (!isLockedByAnother(failure)) throw;
            for (const ToQueue& q : pending) noteHeldByAnotherRun(q.key.toLong());
            return;
        }
        queued_.insert(queued_.end(), queued.begin(), queued.end());
    }
    void queueIssue(const Variant& key, const Variant& before) { queue(key, "CFDStatusID", "", before); }
    void queueCancellation(const Variant& key, const Variant& before) {
        queue(key, "CFDStatusCancelledID", " AND Canceled<>0", before);
    }

    // One selected document: checked, and queued when it passes.
    void checkAndQueueOne(const db::Recordset& row, double firstDone) {
        const Variant key = row.value(key_);
        if (leftToCfdiComponent(conn_, typeOf(row), key.toLong())) return;
        if (!seriesRegistered(row)) return;
        if (core::toNumber(key) < firstDone &&
            !ui::askYesNo("El documento ID" + key.textOr("") +
                              " es anterior al envio del primer CFD. Esta seguro de querer procesarlo?",
                          core::componentName()))
            return;
        const bool canceled = row.hasField("Canceled") && isTrue(row.value("Canceled"));
        if (canceled && !isNumber(row.value("CFDStatusID"), 3)) {
            // Not issued and cancelled: it is never issued. Only its cancellation is queued, for
            // the upload to settle against what the server holds; there is nothing to check in
            // a document that will not be sent.
            queueCancellation(key, row.value("CFDStatusCancelledID"));
            return;
        }
        const auto check = checkDocument(conn_, typeOf(row), key.toLong());
        if (check.outcome == DocumentCheck::Outcome::Locked) return noteHeldByAnotherRun(key.toLong());
        if (check.outcome == DocumentCheck::Outcome::Refused) return ui::inform(check.text, "Error");
        // A check that could not be completed: the document waits for the next run.
        if (check.outcome == DocumentCheck::Outcome::Failed) return ui::inform(check.text, core::componentName());
        // Marked Canceled here means issued: its cancellation is what goes.
        if (canceled)
            queueCancellation(key, row.value("CFDStatusCancelledID"));
        else
            queueIssue(key, row.value("CFDStatusID"));
    }

    void checkAndQueue(double firstDone) {
        auto rows = host().openRecordset(
            "SELECT * FROM " + quotedTable() + " WHERE " + kind_.ticketCondition +
                "Deleted=0 AND (CFDStatusID is Null OR CFDStatusID IN(-1,0) OR CFDStatusCancelledID IN(-1,0) OR "
                "(CFDStatusCancelledID is Null AND Canceled<>0)) AND " +
                quotedKey() + " IN(" + keys_ + ")");
        try {
            for (; !rows->eof(); rows->moveNext()) {
                try {
                    checkAndQueueOne(*rows, firstDone);
                } catch (const std::exception& failure) {
                    // Another run holds the database past the wait: the document is its.
                    if (!isLockedByAnother(failure)) throw;
                    noteHeldByAnotherRun(rows->value(key_).toLong());
                }
            }
        } catch (const std::exception&) {
            // The run ends here; the documents checked before stay queued.
            try {
                queueChecked();
            } catch (const std::exception& notQueued) {
                core::logSkippedFailure("ProcessCFD", notQueued);
            }
            throw;
        }
        rows->close();
        queueChecked();
    }

    std::vector<std::int16_t> tableTypes() const {
        if (kind_.type != 0) return {kind_.type};
        return {core::DocumentType::CreditNote, core::DocumentType::ChargeNote};
    }

    void pullBackPending() {
        auto rows = host().openRecordset("SELECT * FROM " + quotedTable() + " WHERE " +
                                             pullBackCondition(conn_, table_, key_, tableTypes()) + " AND " +
                                             quotedKey() + " in (" + keys_ + ")",
                                         db::CursorKind::ForwardOnly, db::LockKind::Optimistic);
        for (; !rows->eof(); rows->moveNext()) {
            std::int32_t id = rows->value(key_).toLong();
            setCFDStatus(conn_, *rows, id, typeOf(*rows));
        }
        rows->close();
    }

    Variant cancelStatusBefore(std::int32_t id) const {
        for (const auto& queued : queued_)
            if (queued.id == id && std::string_view(queued.column) == "CFDStatusCancelledID") return queued.before;
        return Variant(std::int16_t{0});  // queued by an earlier run: not queued
    }

    // Every queued document of the table goes, selected or not; the count is of the documents
    // handed over. The queue is read once: a document another run has handed over since is
    // left to it (sendDocument).
    int uploadQueued() {
        auto rows = host().openRecordset("SELECT * FROM " + quotedTable() + " WHERE " + kind_.ticketCondition +
                                         "Deleted=0 AND (CFDStatusID IN(1) OR CFDStatusCancelledID IN(1)) AND NOT (" +
                                         cfdiStampedCondition(conn_, table_, key_) + ")");
        for (; !rows->eof(); rows->moveNext()) toUpload_.push_back({rows->value(key_).toLong(), typeOf(*rows)});
        rows->close();
        int uploads = 0;
        for (; uploaded_ < toUpload_.size(); ++uploaded_) {
            const auto [id, type] = toUpload_[uploaded_];
            const UploadOutcome outcome = sendDocument(session_, type, id, false, cancelStatusBefore(id), true);
            if (outcome == UploadOutcome::HandedOver) ++uploads;
            if (outcome == UploadOutcome::HandedOver || outcome == UploadOutcome::LeftQueued) settled_.push_back(id);
        }
        return uploads;
    }

    bool settled(std::int32_t id) const { return std::find(settled_.begin(), settled_.end(), id) != settled_.end(); }

    // The run stops before its uploads are done: the server is out of reach, or every upload
    // would fail as the last did. What this run queued and did not hand over goes back to what it
    // was; documents queued before the run stay queued, as they were. One message says why (`why`,
    // none when it has been told), names the documents not sent and ends with `advice`.
    void stopUploads(const std::string& why, const std::string& advice) {
        std::vector<std::int32_t> notSent;
        for (std::size_t i = uploaded_; i < toUpload_.size(); ++i) notSent.push_back(toUpload_[i].first);
        for (const auto& queued : queued_) {
            if (settled(queued.id)) continue;
            try {
                host().execute("UPDATE " + quotedTable() + " SET " + queued.column + "=? WHERE " + quotedKey() + "=" +
                                   std::to_string(queued.id) + " AND " + queued.column + "=1",
                               {queued.before});
            } catch (const std::exception& putBack) {
                // The document stays queued, and the next run sends it.
                core::logSkippedFailure("ProcessCFD", putBack);
            }
            if (std::find(notSent.begin(), notSent.end(), queued.id) == notSent.end()) notSent.push_back(queued.id);
        }
        // Uploads whose outcome a lost link left unknown are told in the same message.
        const std::vector<std::int32_t> unknown = takeNoted(Notice::OutcomeUnknown);
        if (why.empty() && notSent.empty() && unknown.empty()) return;
        std::vector<std::string> sentences;
        if (!why.empty()) sentences.push_back(why);
        if (!unknown.empty())
            sentences.push_back("No se sabe si el servidor de facturación electrónica recibió " +
                                unknownOutcomeDocuments(unknown) + "; el siguiente envío lo" +
                                (unknown.size() == 1 ? "" : "s") + " comprobará.");
        if (!notSent.empty())
            sentences.push_back(std::string("No se ") +
                                (notSent.size() == 1 ? "envió el documento ID " : "enviaron los documentos ID ") +
                                documentList(notSent) + ", que queda" + (notSent.size() == 1 ? "" : "n") +
                                " como estaba" + (notSent.size() == 1 ? "" : "n") + ".");
        if (!advice.empty()) sentences.push_back(advice);
        std::string text;
        for (const std::string& sentence : sentences) text += (text.empty() ? "" : " ") + sentence;
        ui::inform(text, RunTitle);
    }

    const Session& session_;
    db::Connection* conn_;
    std::string table_;
    std::string key_;
    std::string keys_;
    RunKind kind_;
    int seriesMessages_ = 0;
    struct Queued {
        std::int32_t id;
        const char* column;
        Variant before;
    };
    std::vector<Queued> queued_;  // what this run queued, with the value it held
    struct ToQueue {
        Variant key;
        const char* column;
        const char* extraCondition;
        Variant before;
    };
    std::vector<ToQueue> toQueue_;  // checked, to be queued
    std::map<std::string, bool> registeredSeries_;
    std::vector<std::pair<std::int32_t, std::int16_t>> toUpload_;
    std::size_t uploaded_ = 0;
    std::vector<std::int32_t> settled_;  // handed over, or left to the server to say
};

}  // namespace

bool processCFD(const Session& session) {
    ui::setBusyPointer(true);
    bool completed = false;
    try {
        completed = Run(session).go();
    } catch (const std::exception& failure) {
        ui::setBusyPointer(false);
        ui::inform(clerkWords(failure), RunTitle);
        return false;
    }
    ui::setBusyPointer(false);
    return completed;
}

}  // namespace cfd
