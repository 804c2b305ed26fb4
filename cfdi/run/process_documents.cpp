#include "cfdi/run/process_documents.h"

#include <string>

#include "cfdi/account_settings.h"
#include "cfdi/after_run.h"
#include "cfdi/model/seal_materials.h"
#include "cfdi/run/pac_clients.h"
#include "cfdi/status_window.h"
#include "cfdi/thread_state.h"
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
            [](model::Document& d) { afterProcessOpenAndMail(d); }};
}

struct Counts {
    int toStamp = 0, toCancel = 0, doneNow = 0, doneBefore = 0, errors = 0;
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
        const std::int16_t found = verifyDocument(d);
        if (found < 0) return -1;
        if (found == 0) return stampDocument(d);
        return DoneNow;
    }
    if (toBeCancelled(d)) return cancelDocument(d).value_or(0);
    return DoneBefore;
}

std::string reportText(const Counts& c) {
    if (c.doneNow + c.doneBefore + c.errors == 0) return "Ningun documento procesado";
    std::string text = "Reporte de proceso:\r\n\r\n";
    if (c.doneNow > 0) text += "Documentos timbrados: " + std::to_string(c.doneNow) + "\r\n";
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
    for (const auto& d : all) {
        if (d->CFDStatusID != Stamped) ++counts.toStamp;
        else if (hasCancellationDate(*d) && d->CFDStatusCancelledID != Stamped) ++counts.toCancel;
    }
    if (counts.toStamp > 0 || counts.toCancel > 0) {
        std::int16_t pac = 0;
        if (!runServices().connectToCFDIServer(pac)) return false;
    }

    // The stylesheet, certificate and key are read once for all the documents of the run.
    const model::SealingRun sealing;
    const int total = static_cast<int>(all.size());
    setDocumentsMax(total);
    int position = 0;
    for (const auto& d : all) {
        if (d->DocumentCFDID == 0) {
            ui::messageBox("Hubo un problema al asignar un ID al documento. El proceso no puede seguir.",
                           ui::Buttons::OK, ui::Icon::Information, "Procesando CFDI");
            unloadStatusWindow();
            return false;
        }
        ++position;
        setDocumentsText("Documento " + std::to_string(position) + " de " + std::to_string(total) + " (ID" +
                         std::to_string(d->DocumentID) + ") - " + d->NombreReceptor);
        ui::doEvents();

        const bool cancelling = d->CFDStatusID == Stamped && toBeCancelled(*d);
        const std::int16_t outcome = outcomeOf(*d);
        if (outcome <= 0) {
            d->save();
            ++counts.errors;
            d->setDocumentStatus();
        } else if (outcome == DoneNow) {
            d->save();
            if (!cancelling && filesGoOut(*d)) runServices().afterProcessOpenAndMail(*d);
            d->setDocumentStatus();
            ++counts.doneNow;
        } else if (outcome == DoneBefore) {
            if (filesGoOut(*d)) runServices().afterProcessOpenAndMail(*d);
            ++counts.doneBefore;
        }

        if (threadState().runCancelled) {
            unloadStatusWindow();
            return false;
        }
        setDocumentsValue(position);
        ui::doEvents();
    }

    const std::string report = reportText(counts);
    if (hostContext().showMsg) ui::messageBox(report, ui::Buttons::OK, ui::Icon::Information, "Reporte");
    unloadStatusWindow();
    return counts.doneNow + counts.doneBefore + counts.errors > 0;
}

}  // namespace cfdi::run
