#include "cfd/submission_run.h"

#include <optional>

#include "cfd/server_connection.h"
#include "cfd/status_sync.h"
#include "cfd/upload.h"
#include "cfd/validation.h"
#include "cfd/values.h"
#include "core/component.h"
#include "core/data_access.h"
#include "core/documents.h"
#include "core/selection.h"
#include "core/thread_state.h"
#include "core/to_number.h"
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

        checkAndQueue(firstDone);
        pullBackPending();
        if (uploadQueued() > 0) requestImmediateProcessing(*cfdServerConnection(conn_));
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
    bool seriesRegistered(const db::Recordset& row) {
        if (kind_.seriesColumn.empty()) return true;
        const std::string series = row.value(kind_.seriesColumn).textOr("");
        if (trimBlanks(series).empty()) return true;
        const double id =
            core::toNumber(core::lookupField(conn_, "ID", "engCFD", "DocumentType=33 AND Serie=" + core::quoteText(series)));
        if (id > 0) return true;
        if (++seriesMessages_ == 1)
            ui::inform("No se procesaran los documentos si la serie no esta dada de alta en opciones", "CFD");
        return false;
    }

    void checkAndQueue(double firstDone) {
        auto rows = host().openRecordset(
            "SELECT * FROM " + quotedTable() + " WHERE " + kind_.ticketCondition +
                "Deleted=0 AND (CFDStatusID is Null OR CFDStatusID IN(-1,0) OR CFDStatusCancelledID IN(-1,0) OR "
                "(CFDStatusCancelledID is Null AND Canceled<>0)) AND " +
                quotedKey() + " IN(" + keys_ + ")",
            db::CursorKind::ForwardOnly, db::LockKind::Optimistic);
        for (; !rows->eof(); rows->moveNext()) {
            const Variant key = rows->value(key_);
            if (!seriesRegistered(*rows)) continue;
            if (core::toNumber(key) < firstDone &&
                !ui::askYesNo("El documento ID" + key.textOr("") +
                                  " es anterior al envio del primer CFD. Esta seguro de querer procesarlo?",
                              core::componentName()))
                continue;
            const bool canceled = rows->hasField("Canceled") && isTrue(rows->value("Canceled"));
            if (canceled && !isNumber(rows->value("CFDStatusID"), 3)) {
                // Not issued and cancelled: it is never issued. Only its cancellation is queued,
                // for the upload to settle against what the server holds; there is nothing to
                // check in a document that will not be sent.
                if (isStatusToQueue(rows->value("CFDStatusCancelledID"))) {
                    rows->setValue("CFDStatusCancelledID", std::int16_t{1});
                    rows->update();
                }
                continue;
            }
            const auto check = checkDocument(conn_, typeOf(*rows), key.toLong());
            if (check.outcome == DocumentCheck::Outcome::Refused) {
                ui::inform(check.text, "Error");
                continue;
            }
            if (check.outcome == DocumentCheck::Outcome::Failed) {
                // The check could not be completed: the document waits for the next run.
                ui::inform(check.text, core::componentName());
                continue;
            }
            if (!canceled && isStatusToQueue(rows->value("CFDStatusID"))) rows->setValue("CFDStatusID", std::int16_t{1});
            // Marked Canceled here means issued: its cancellation is what goes.
            if (canceled && isStatusToQueue(rows->value("CFDStatusCancelledID")))
                rows->setValue("CFDStatusCancelledID", std::int16_t{1});
            rows->update();
        }
        rows->close();
    }

    void pullBackPending() {
        auto rows = host().openRecordset("SELECT * FROM " + quotedTable() +
                                             " WHERE (CFDStatusID IN(2,-1,-2) OR CFDStatusCancelledID IN(-1,2,-2)) AND " +
                                             quotedKey() + " in (" + keys_ + ")",
                                         db::CursorKind::ForwardOnly, db::LockKind::Optimistic);
        for (; !rows->eof(); rows->moveNext()) {
            std::int32_t id = rows->value(key_).toLong();
            setCFDStatus(conn_, *rows, id, typeOf(*rows));
        }
        rows->close();
    }

    // Every queued document of the table goes, selected or not; the count is of the documents
    // handed over.
    int uploadQueued() {
        auto rows = host().openRecordset("SELECT * FROM " + quotedTable() + " WHERE " + kind_.ticketCondition +
                                             "Deleted=0 AND (CFDStatusID IN(1) OR CFDStatusCancelledID IN(1))",
                                         db::CursorKind::ForwardOnly, db::LockKind::Optimistic);
        int uploads = 0;
        for (; !rows->eof(); rows->moveNext()) {
            if (sendCFD(session_, typeOf(*rows), rows->value(key_).toLong(), false)) ++uploads;
        }
        rows->close();
        return uploads;
    }

    const Session& session_;
    db::Connection* conn_;
    std::string table_;
    std::string key_;
    std::string keys_;
    RunKind kind_;
    int seriesMessages_ = 0;
};

}  // namespace

bool processCFD(const Session& session) {
    ui::setBusyPointer(true);
    bool completed = false;
    try {
        completed = Run(session).go();
    } catch (const std::exception& failure) {
        ui::setBusyPointer(false);
        ui::inform(describeFailure(failure), RunTitle);
        return false;
    }
    ui::setBusyPointer(false);
    return completed;
}

}  // namespace cfd
