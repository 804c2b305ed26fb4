#include "cfdi/run/process_documents.h"

#include <functional>
#include <string>

#include "cfdi/account_settings.h"
#include "cfdi/after_run.h"
#include "cfdi/model/seal_materials.h"
#include "cfdi/pac/distinct_cfdi.h"
#include "cfdi/pac/stamp_journal.h"
#include "cfdi/pac/stamp_rules.h"
#include "cfdi/pac/stamping.h"
#include "cfdi/run/document_file_open.h"
#include "cfdi/run/pac_clients.h"
#include "cfdi/run/waiting_stamps.h"
#include "cfdi/status_window.h"
#include "cfdi/thread_state.h"
#include "platform/automation/clerk_words.h"
#include "platform/automation/error.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui.h"

namespace cfdi::run {

namespace {

constexpr std::int16_t Stamped = 3;
constexpr std::int16_t Failed = -1;
constexpr std::int16_t DoneNow = 1;
constexpr std::int16_t DoneBefore = 2;

RunServices defaultServices() {
    return {[](std::int16_t& pac) { return connectToCFDIServer(pac); },
            [](model::Document& d) { afterProcessOpenAndMail(d); },
            [](model::Document& d) { completeDocumentFiles(d); }};
}

constexpr const char* RunTitle = "Procesando CFDI";

// Only stamps that reached the database count as stamped; cancellations count apart.
struct Counts {
    int toStamp = 0, toCancel = 0, stamped = 0, cancelled = 0, doneBefore = 0, errors = 0;
    int processed() const { return stamped + cancelled + doneBefore + errors; }
};

bool hasCancellationDate(const model::Document& d) { return !d.CancelledOn.isEmptyOrNull(); }

// A cancelled document, or one to be cancelled, never goes to the customer as a new one: a
// cancellation retried without a date is cancelled all the same.
bool filesGoOut(const model::Document& d) { return !hasCancellationDate(d) && d.CFDStatusCancelledID != Stamped; }

// A failed cancellation is tried again even without a cancellation date.
bool toBeCancelled(const model::Document& d) {
    if (hasCancellationDate(d)) return d.CFDStatusCancelledID != Stamped;
    return d.CFDStatusCancelledID == Failed;
}

std::int16_t outcomeOf(model::Document& d) {
    if (d.CFDStatusID != Stamped) {
        // A record of an earlier request is resolved by its stamping (which asks the PAC that
        // request went to), never by a lookup of the run's own PAC.
        if (!pac::readStampRecord(d)) {
            const std::int16_t found = verifyDocument(d);
            if (found == pac::NotStored) return found;
            if (found < 0) return -1;
            if (found > 0) return DoneNow;
        }
        return stampDocument(d);
    }
    if (toBeCancelled(d)) return cancelDocument(d).value_or(0);
    return DoneBefore;
}

// The files and mail of a stamped document; what fails is that document's message, its stamp stays.
void openAndMail(model::Document& d) {
    try {
        runServices().afterProcessOpenAndMail(d);
    } catch (const std::exception& failure) {
        pac::reportAfterStamp(d, failure, RunTitle);
    }
}

// Stores what became of the document, counts it and sends its files out (only those of the
// run's selection: another document whose waiting stamp the run stored stays as it is).
void finish(model::Document& d, std::int16_t outcome, bool cancelling, Counts& counts, bool selected) {
    if (outcome == pac::NotStored) {
        // The stamp waits in its record: nothing is written over the host's row meanwhile.
        ++counts.errors;
    } else if (outcome <= 0) {
        ++counts.errors;
        d.save();
        d.setDocumentStatus();
    } else if (outcome == DoneNow) {
        ++(cancelling ? counts.cancelled : counts.stamped);
        d.save();
        // A stamp whose files could not be completed has told why (RespuestaError): they are not
        // opened or mailed incomplete, and the same failure is not told twice.
        if (selected && !cancelling && filesGoOut(d) && d.RespuestaError.empty()) openAndMail(d);
        d.setDocumentStatus();
    } else if (outcome == DoneBefore) {
        ++counts.doneBefore;
        // Files an earlier run did not finish (a process ended after the store, a busy disk)
        // are completed from the stamp.
        runServices().completeDocumentFiles(d);
        if (filesGoOut(d)) openAndMail(d);
    }
}

// A failure the document's own steps did not catch: its message, and the run goes on.
void tellFailure(model::Document& d, const std::exception& failure) {
    d.RespuestaError = automation::clerkWords(failure);
    ui::messageBox("Documento " + std::to_string(d.DocumentID) + ": " + d.RespuestaError, ui::Buttons::OK,
                   ui::Icon::Information, RunTitle);
}

// One document's work; a failure its own steps did not catch is its message, counted once.
void guarded(model::Document& d, Counts& counts, const std::function<void()>& work) {
    const int before = counts.processed();
    try {
        work();
    } catch (const std::exception& failure) {
        if (counts.processed() == before) ++counts.errors;
        tellFailure(d, failure);
    }
}

std::string reportText(const Counts& c) {
    if (c.processed() == 0) return "Ningun documento procesado";
    std::string text = "Reporte de proceso:\r\n\r\n";
    if (c.stamped > 0) text += "Documentos timbrados: " + std::to_string(c.stamped) + "\r\n";
    if (c.cancelled > 0) text += "Documentos cancelados: " + std::to_string(c.cancelled) + "\r\n";
    if (c.doneBefore > 0) text += "Documentos timbrados anteriormente: " + std::to_string(c.doneBefore) + "\r\n";
    if (c.errors > 0) text += "Documentos con Error: " + std::to_string(c.errors) + "\r\n";
    return text;
}

}  // namespace

RunServices& runServices() {
    static RunServices services = defaultServices();
    return services;
}

void resetRunServices() { runServices() = defaultServices(); }

bool processDocuments(model::Documents& documents) {
    setDocumentsText("Cargando documentos...");
    ui::doEvents();

    const auto all = documents.records();
    Counts counts;
    // Stamps of earlier runs that wait in their records go in before any request.
    const auto storedFirst = storeWaitingStamps(all, [&](model::Document& d, std::int16_t outcome, bool selected) {
        guarded(d, counts, [&] { finish(d, outcome, false, counts, selected); });
    });
    for (const auto& d : all) {
        if (d->CFDStatusID != Stamped) ++counts.toStamp;
        else if (hasCancellationDate(*d) && d->CFDStatusCancelledID != Stamped) ++counts.toCancel;
    }
    if (counts.toStamp > 0 || counts.toCancel > 0) {
        std::int16_t pac = 0;
        if (!runServices().connectToCFDIServer(pac)) return false;
    }

    // The stylesheet, certificate and key are read once for all the documents of the run, and
    // no two of its documents send the same CFDI.
    const model::SealingRun sealing;
    const pac::DistinctCfdiRun distinct;
    const int total = static_cast<int>(all.size());
    setDocumentsMax(total);
    // A click on Cancel waits in the message loop until the run yields: the run yields and then
    // reads the flag, so that a click made while one document was under way stops the run before
    // the next one begins.
    auto cancelledMeanwhile = [] {
        ui::doEvents();
        if (!threadState().runCancelled) return false;
        unloadStatusWindow();
        return true;
    };
    int position = 0;
    for (const auto& d : all) {
        if (d->DocumentCFDID == 0) {
            ui::messageBox("Hubo un problema al asignar un ID al documento. El proceso no puede seguir.",
                           ui::Buttons::OK, ui::Icon::Information, RunTitle);
            unloadStatusWindow();
            return false;
        }
        ++position;
        setDocumentsText("Documento " + std::to_string(position) + " de " + std::to_string(total) + " (ID" +
                         std::to_string(d->DocumentID) + ") - " + d->NombreReceptor);
        if (cancelledMeanwhile()) return false;

        // A document whose waiting stamp was tried first is done with for this run.
        if (!storedFirst.count(d.get())) {
            guarded(*d, counts, [&] {
                const bool cancelling = d->CFDStatusID == Stamped && toBeCancelled(*d);
                finish(*d, outcomeOf(*d), cancelling, counts, true);
            });
        }

        setDocumentsValue(position);
        if (cancelledMeanwhile()) return false;
    }

    const std::string report = reportText(counts);
    if (hostContext().showMsg) ui::messageBox(report, ui::Buttons::OK, ui::Icon::Information, "Reporte");
    unloadStatusWindow();
    return counts.processed() > 0;
}

}  // namespace cfdi::run
