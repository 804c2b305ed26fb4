#include "cfdi/run/process_documents.h"

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "cfdi/account_settings.h"
#include "cfdi/after_run.h"
#include "cfdi/document_files.h"
#include "cfdi/model/operations.h"
#include "cfdi/model/seal_materials.h"
#include "cfdi/pac/distinct_cfdi.h"
#include "cfdi/pac/stamp_journal.h"
#include "cfdi/pac/stamp_rules.h"
#include "cfdi/pac/stamping.h"
#include "cfdi/run/document_claim.h"
#include "cfdi/run/document_file_open.h"
#include "cfdi/run/other_desks.h"
#include "cfdi/run/pac_clients.h"
#include "cfdi/run/waiting_stamps.h"
#include "cfdi/status_window.h"
#include "cfdi/thread_state.h"
#include "core/busy_host.h"
#include "platform/automation/clerk_words.h"
#include "platform/automation/error.h"
#include "platform/db/connection.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui.h"

namespace cfdi::run {

namespace {

constexpr std::int16_t Stamped = 3;
constexpr std::int16_t Failed = -1;
constexpr std::int16_t DoneNow = 1;
constexpr std::int16_t DoneBefore = 2;
// Found issued by the PAC's lookup: what identifies it is stored, its stamp is in the document.
constexpr std::int16_t FoundIssued = 3;

RunServices defaultServices() {
    return {[](std::int16_t& pac) { return connectToCFDIServer(pac); },
            [](model::Document& d) { afterProcessOpenAndMail(d); },
            [](model::Document& d) { completeDocumentFiles(d); }};
}

constexpr const char* RunTitle = "Procesando CFDI";

// Only stamps that reached the database count as stamped; cancellations count apart. A document
// another desk stamped counts as done before; one it still works on, in a line of its own. A
// request sent now and left without answer by a PAC that may still issue it is to be settled
// with the PAC (sentToSettle), as one sent before (toSettle); a stamp the PAC gave that waits in
// its record for the next run to store it (the host kept past the wait) is one of its own.
struct Counts {
    int toStamp = 0, toCancel = 0, stamped = 0, cancelled = 0, doneBefore = 0, errors = 0, elsewhere = 0, toSettle = 0,
        sentToSettle = 0, stampWaits = 0;
    int processed() const {
        return stamped + cancelled + doneBefore + errors + elsewhere + toSettle + sentToSettle + stampWaits;
    }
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
            if (found > 0) return FoundIssued;
        }
        return stampDocument(d);
    }
    if (toBeCancelled(d)) return cancelDocument(d).value_or(0);
    return DoneBefore;
}

// The files and mail of a stamped document; what fails is that document's message, its stamp stays.
// A host out of reach (core/busy_host.h) stops the run.
void openAndMail(model::Document& d) {
    try {
        runServices().afterProcessOpenAndMail(d);
    } catch (const std::exception& failure) {
        if (core::isHostOutOfReach(failure)) throw;
        pac::reportAfterStamp(d, failure, RunTitle);
    }
}

// A failure stored over the row only as this desk found it (save.h); true when it was.
bool saveFailure(model::Document& d, const FoundRow& found) {
    return model::runDocumentOperation("SaveFailure", d,
                                       {automation::Variant(found.exists), automation::Variant(found.status),
                                        automation::Variant(found.cancelledStatus)})
        .toBool();
}

// The stamp of a document the PAC's lookup found issued, over what identifies it: a host out of
// reach leaves it with the PAC for the next run, as the lookup's own steps do.
void storeFoundStamp(model::Document& d, Counts& counts) {
    try {
        // All of it or, when the host is out of reach, none: the words below say so.
        db::Connection* conn = hostConnection();
        std::optional<db::Transaction> whole;
        if (conn) whole.emplace(*conn);
        d.save();
        if (whole) whole->commit();
    } catch (const std::exception& failure) {
        if (!core::isHostOutOfReach(failure)) throw;
        // What became of the stamp is told in the box of the run that stops.
        ++counts.stampWaits;
        pac::raiseStampWaits(d, failure, pac::issuedStampWaits(d.PAC));
    }
}

// Stores what became of the document, counts it and sends its files out (only those of the
// run's selection: another document whose waiting stamp the run stored stays as it is). `found`
// is the document's row as this desk found it before its work.
void finish(model::Document& d, std::int16_t outcome, bool cancelling, Counts& counts, bool selected,
            const FoundRow& found) {
    if (outcome == pac::NotStored || outcome == pac::LeftToSettle) {
        // The stamp waits in its record: nothing is written over the host's row meanwhile.
        ++counts.errors;
    } else if (outcome == pac::StoredMeanwhile) {
        // Stamped, with the PAC's one stamp, by the other desk, which keeps its number and files.
        ++counts.doneBefore;
    } else if (outcome <= 0) {
        ++counts.errors;
        // A failure another desk's outcome overtook is neither stored nor reported.
        if (saveFailure(d, found)) d.setDocumentStatus();
    } else if (outcome == DoneNow || outcome == FoundIssued) {
        // A stamp found issued counts once stored whole; a stamp received now was stored when it
        // came (storeStamp) and counts before this second save of its files' data.
        if (outcome == FoundIssued) storeFoundStamp(d, counts);
        ++(cancelling ? counts.cancelled : counts.stamped);
        if (outcome == DoneNow) d.save();
        // A stamp whose files could not be completed has told why (RespuestaError): they are not
        // opened or mailed incomplete, and the same failure is not told twice.
        if (selected && !cancelling && filesGoOut(d) && d.RespuestaError.empty()) openAndMail(d);
        d.setDocumentStatus();
    } else if (outcome == DoneBefore) {
        ++counts.doneBefore;
        // A stamp an earlier run stored without its UUID is completed from the PAC first, so that
        // its files are checked against it; until it is, they wait for it (why it is not was told).
        if (lacksIssuedStamp(d)) {
            if (!completeIssuedStamp(d)) return;
            d.save();
        }
        // Files an earlier run did not finish (a process ended after the store, a busy disk)
        // are completed from the stamp.
        runServices().completeDocumentFiles(d);
        if (filesGoOut(d)) openAndMail(d);
    }
}

// The work on a document this desk claimed.
void stampWithClaim(model::Document& d, Counts& counts, LeftToOtherDesks& left, const DocumentClaim& claim) {
    std::int16_t outcome = pac::NotDone;
    try {
        outcome = outcomeOf(d);
    } catch (const pac::HostKeptAfterStamp& kept) {
        // What became of the stamp is told in the box of the run that stops.
        ++(kept.stored() ? counts.stamped : counts.stampWaits);
        throw;
    }
    // The request's own box told when to try again.
    if (outcome == pac::SentToSettle) {
        ++counts.sentToSettle;
        return;
    }
    if (outcome != pac::LeftToSettle) return finish(d, outcome, false, counts, true, claim.found());
    ++counts.toSettle;
    left.addToSettle(d);
}

// A document not stamped when loaded, claimed first (document_claim.h): one that another desk
// stamped or still works on is left to it, and nothing is sent for it here. A host out of reach
// met while the document is claimed stops the run: its claim is let go without meeting it again.
void stampClaimed(model::Document& d, Counts& counts, LeftToOtherDesks& left) {
    const DocumentClaim claim(d);
    switch (claim.state()) {
    case DocumentClaim::State::Claimed:
        try {
            stampWithClaim(d, counts, left, claim);
            return claim.release();
        } catch (const std::exception& failure) {
            if (core::isHostOutOfReach(failure)) claim.hostOutOfReach(failure);
            throw;
        }
    case DocumentClaim::State::StampedElsewhere: ++counts.doneBefore; break;
    case DocumentClaim::State::InProgressElsewhere: ++counts.elsewhere; break;
    }
    left.add(d, claim);
}

// A failure the document's own steps did not catch: its message, and the run goes on.
void tellFailure(model::Document& d, const std::exception& failure) {
    d.RespuestaError = automation::clerkWords(failure);
    ui::messageBox("Documento " + std::to_string(d.DocumentID) + ": " + d.RespuestaError, ui::Buttons::OK,
                   ui::Icon::Information, RunTitle);
}

// One document's work; a failure its own steps did not catch is its message, counted once.
// A host database out of reach (another desk keeps it past the wait, its file could not be read
// or written) is no failure of the document: given `busyHost`, its words go there, untold, and
// the run stops for it; else it goes on to the caller.
void guarded(model::Document& d, Counts& counts, const std::function<void()>& work,
             std::optional<std::string>* busyHost = nullptr) {
    const int before = counts.processed();
    try {
        work();
    } catch (const std::exception& failure) {
        if (core::isHostOutOfReach(failure)) {
            if (!busyHost) throw;
            *busyHost = automation::clerkWords(failure);
            return;
        }
        if (counts.processed() == before) ++counts.errors;
        tellFailure(d, failure);
    }
}

// The counts, then every document with what became of it.
std::string reportText(const Counts& c, const std::vector<std::string>& documents) {
    if (c.processed() == 0) return "Ningun documento procesado";
    std::string text = "Reporte de proceso:\r\n\r\n";
    if (c.stamped > 0) text += "Documentos timbrados: " + std::to_string(c.stamped) + "\r\n";
    if (c.cancelled > 0) text += "Documentos cancelados: " + std::to_string(c.cancelled) + "\r\n";
    if (c.doneBefore > 0) text += "Documentos timbrados anteriormente: " + std::to_string(c.doneBefore) + "\r\n";
    if (c.errors > 0) text += "Documentos con Error: " + std::to_string(c.errors) + "\r\n";
    if (c.elsewhere > 0) text += "Documentos que timbra otra estación: " + std::to_string(c.elsewhere) + "\r\n";
    if (c.toSettle + c.sentToSettle > 0)
        text += "Documentos por confirmar con el PAC: " + std::to_string(c.toSettle + c.sentToSettle) + "\r\n";
    text += "\r\n";
    for (const auto& line : documents) text += line + "\r\n";
    return text;
}

// The selected documents the load left out, each with why: none of them was sent, whether the
// run ends or stops.
std::vector<std::string> loadFailures(const model::Documents& documents) {
    std::vector<std::string> lines;
    for (const auto& out : documents.leftOut())
        lines.push_back("Documento (ID" + out.hostId + "): no se pudo cargar: " + out.why);
    return lines;
}

// What a stopped run did and did not do, document by document, after why it stopped.
std::string stoppedText(const std::string& why, const std::vector<std::string>& done,
                        const std::vector<std::string>& notDone) {
    std::string text = why + "\r\n\r\n";
    if (done.empty()) text += "Ningun documento procesado.\r\n";
    for (const auto& line : done) text += line + "\r\n";
    if (!notDone.empty()) {
        text += "\r\nSin procesar (" + std::to_string(notDone.size()) + "): ";
        for (std::size_t i = 0; i < notDone.size(); ++i) text += (i ? ", " : "") + notDone[i];
        text += "\r\n";
    }
    return text;
}

// What became of one document, from the counts before and after its work and what the document
// holds after it; `cancelling` of a document found stamped. A document found cancelled (another
// desk cancelled it meanwhile, say) is told as cancelled, not merely as stamped.
std::string outcomeWords(const Counts& before, const Counts& after, bool cancelling, const model::Document& d) {
    if (after.stamped > before.stamped) return "timbrado";
    if (after.cancelled > before.cancelled) return "cancelado";
    if (after.doneBefore > before.doneBefore && lacksIssuedStamp(d))
        return "timbrado anteriormente; su timbre aún no está guardado: se pedirá de nuevo a " +
               std::string(pac::pacName(d.PAC)) + " la próxima vez que se timbre";
    if (after.doneBefore > before.doneBefore)
        return d.CFDStatusCancelledID == Stamped ? "cancelado anteriormente" : "timbrado anteriormente";
    if (after.errors > before.errors) return cancelling ? "con error, no cancelado" : "con error, no timbrado";
    if (after.elsewhere > before.elsewhere) return "lo timbra otra estación, no se envió desde esta";
    if (after.toSettle > before.toSettle) return "por confirmar con el PAC, no se envió desde esta";
    if (after.sentToSettle > before.sentToSettle) return "por confirmar con el PAC";
    // Where the stamp waits, as the store said (pac::storeStamp).
    if (after.stampWaits > before.stampWaits)
        return "timbrado por el PAC" +
               (d.RespuestaCFDIFolioFiscal.empty() ? std::string() : " (UUID " + d.RespuestaCFDIFolioFiscal + ")") +
               ", sin guardar. " + d.RespuestaError;
    return "sin cambio";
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
    removeLeftTemporaries();
    // Once stopped, the clerk reads which documents were done and which were not (a document
    // whose waiting stamp went in first is done, wherever it stands in the selection).
    std::vector<std::string> done;
    LeftToOtherDesks left;
    std::set<const model::Document*> storedFirst;
    auto stop = [&](std::size_t next, const std::string& why, bool whateverShowMsg) {
        unloadStatusWindow();
        left.tell();
        std::vector<std::string> notDone;
        for (std::size_t i = next; i < all.size(); ++i)
            if (!storedFirst.count(all[i].get())) notDone.push_back("ID" + std::to_string(all[i]->DocumentID));
        std::vector<std::string> told = done;
        for (const auto& line : loadFailures(documents)) told.push_back(line);
        if (whateverShowMsg || hostContext().showMsg)
            ui::messageBox(stoppedText(why, told, notDone), ui::Buttons::OK, ui::Icon::Information, RunTitle);
    };
    // Stamps of earlier runs that wait in their records go in before any request.
    std::optional<std::string> busyAtRecords;
    storedFirst = storeWaitingStamps(
        all,
        [&](model::Document& d, std::int16_t outcome, bool selected, const FoundRow& found) {
            guarded(d, counts, [&] { finish(d, outcome, false, counts, selected, found); });
        },
        busyAtRecords);
    // Every document's claim would wait for the other desk again: the run has waited once.
    if (busyAtRecords) {
        for (std::size_t i = 0; i < all.size(); ++i)
            if (storedFirst.count(all[i].get()))
                done.push_back("Documento " + std::to_string(i + 1) + " (ID" + std::to_string(all[i]->DocumentID) +
                               "): timbrado con el timbre que esperaba");
        stop(0, "Proceso detenido. " + *busyAtRecords, true);
        return false;
    }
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
    auto cancelledMeanwhile = [&](std::size_t next) {
        ui::doEvents();
        if (!threadState().runCancelled) return false;
        stop(next, "Proceso detenido con Cancelar.", false);
        return true;
    };
    int position = 0;
    for (const auto& d : all) {
        if (d->DocumentCFDID == 0) {
            left.tell();
            ui::messageBox("Hubo un problema al asignar un ID al documento. El proceso no puede seguir.",
                           ui::Buttons::OK, ui::Icon::Information, RunTitle);
            unloadStatusWindow();
            return false;
        }
        ++position;
        setDocumentsText("Documento " + std::to_string(position) + " de " + std::to_string(total) + " (ID" +
                         std::to_string(d->DocumentID) + ") - " + d->NombreReceptor);
        if (cancelledMeanwhile(position - 1)) return false;

        // A document whose waiting stamp was tried first is done with for this run.
        const Counts before = counts;
        const bool foundStamped = d->CFDStatusID == Stamped;
        std::optional<std::string> busyHost;
        if (!storedFirst.count(d.get())) {
            guarded(
                *d, counts,
                [&] {
                    if (d->CFDStatusID != Stamped) return stampClaimed(*d, counts, left);
                    const FoundRow found = FoundRow::of(*d);
                    const bool cancelling = toBeCancelled(*d);
                    finish(*d, outcomeOf(*d), cancelling, counts, true, found);
                },
                &busyHost);
        }
        // Every document after would wait for the other desk again: the run has waited once, and
        // the clerk learns in one box what it did and what it left.
        if (busyHost && counts.processed() == before.processed()) {
            stop(position - 1, "Proceso detenido. " + *busyHost, true);
            return false;
        }
        done.push_back("Documento " + std::to_string(position) + " (ID" + std::to_string(d->DocumentID) +
                       "): " + (storedFirst.count(d.get()) ? "timbrado con el timbre que esperaba"
                                                    : outcomeWords(before, counts, foundStamped, *d)));
        if (busyHost) {
            stop(position, "Proceso detenido. " + *busyHost, true);
            return false;
        }

        setDocumentsValue(position);
        if (cancelledMeanwhile(position)) return false;
    }

    // A selected document the load left out was not sent: the report names it and why.
    for (const auto& line : loadFailures(documents)) {
        ++counts.errors;
        done.push_back(line);
    }
    left.tell();
    const std::string report = reportText(counts, done);
    if (hostContext().showMsg) ui::messageBox(report, ui::Buttons::OK, ui::Icon::Information, "Reporte");
    unloadStatusWindow();
    return counts.processed() > 0;
}

}  // namespace cfdi::run
