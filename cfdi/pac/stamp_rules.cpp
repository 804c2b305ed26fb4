/*
 * Carries out the stamp rules declared beside it, so that a received stamp is never undone and
 * each failure reaches the user in one box whose text RespuestaError also holds. takeStamp marks
 * the document stamped and then reads the answer. storeStamp runs the host's "StoreStamp"
 * operation and turns each kind of refusal into a StoreOutcome. A host out of reach is raised as
 * HostKeptAfterStamp for the run to tell, not stored as the document's error. keepStamp chains the
 * two steps and tells AnotherDocuments itself.
 */
#include "cfdi/pac/stamp_rules.h"

#include "cfdi/pac/pac_client.h"

#include "cfdi/model/host_services.h"
#include "cfdi/model/operations.h"
#include "cfdi/model/stamp_rules.h"
#include "core/busy_host.h"
#include "core/diagnostics.h"
#include "platform/automation/clerk_words.h"
#include "platform/automation/error.h"
#include "platform/ui/message_box.h"

namespace cfdi::pac {

namespace {

std::string describe(const std::exception& e) { return automation::clerkWords(e); }

std::string uuidText(const model::Document& document) {
    // The boxes always name a UUID, even when the answer could not be read far enough to give one.
    return document.RespuestaCFDIFolioFiscal.empty() ? std::string("desconocido") : document.RespuestaCFDIFolioFiscal;
}

void tellStampNotStored(model::Document& document, const std::string& reason, const std::string& whatNext) {
    document.RespuestaError = "El PAC timbró el documento " + std::to_string(document.DocumentID) + " (UUID " +
                              uuidText(document) + "), pero el timbre no quedó guardado: " + reason + "\r\n" +
                              whatNext;
    ui::messageBox(document.RespuestaError, ui::Buttons::OK, ui::Icon::Critical, "Guardando timbre");
}

}  // namespace

bool refuseStampedDocument(const model::Document& document) {
    if (!model::isStamped(document)) return false;
    ui::messageBox("El documento " + std::to_string(document.DocumentID) + " ya está timbrado (UUID " +
                       uuidText(document) + ") y no se envía de nuevo al PAC.",
                   ui::Buttons::OK, ui::Icon::Information, "Error al momento de timbrar");
    return true;
}

bool takeStamp(model::Document& document, std::int32_t pac, const std::function<void()>& read,
               const std::string& whatNext) {
    // Status and PAC are set before `read` runs, so a read that throws still leaves the document
    // stamped by `pac`: the stamp is told as not stored, never taken back.
    document.CFDStatusID = model::StampedStatus;
    document.RespuestaError.clear();
    document.PAC = static_cast<std::int16_t>(pac);
    try {
        read();
        return true;
    } catch (const std::exception& failure) {
        tellStampNotStored(document, "la respuesta no pudo leerse: " + describe(failure), whatNext);
        return false;
    }
}

StoreOutcome storeStamp(model::Document& document, bool assignNumber, const std::string& whatNext) {
    try {
        // A true `assignNumber` lets the operation give the document its next number inside the
        // store's own transaction.
        model::runDocumentOperation("StoreStamp", document, {automation::Variant(assignNumber)});
        return StoreOutcome::Stored;
    } catch (const model::StampOfAnotherDocument& notKept) {
        document.RespuestaError = notKept.description();
        return StoreOutcome::AnotherDocuments;
    } catch (const model::SameStampStoredMeanwhile& stored) {
        document.RespuestaError = stored.description();
        tellStampNotKept(document, ui::Icon::Information);
        return StoreOutcome::StoredMeanwhile;
    } catch (const model::StampNotKept& notKept) {
        document.RespuestaError = notKept.description();
        // A refusal the store found settled needs nothing from the user, so it is shown as
        // information rather than as critical.
        tellStampNotKept(document, notKept.settled() ? ui::Icon::Information : ui::Icon::Critical);
        return StoreOutcome::NotKept;
    } catch (const std::exception& failure) {
        // raiseStampWaits never returns, so the box below is only for failures of another kind.
        if (core::isHostOutOfReach(failure)) raiseStampWaits(document, failure, whatNext);
        tellStampNotStored(document, "no pudo guardarse: " + describe(failure), whatNext);
        return StoreOutcome::Waits;
    }
}

void tellStampNotKept(const model::Document& document, ui::Icon icon) {
    ui::messageBox(document.RespuestaError, ui::Buttons::OK, icon, "Guardando timbre");
}

bool keepStamp(model::Document& document, std::int32_t pac, const std::function<void()>& read, bool assignNumber,
               const std::string& whatNext) {
    if (!takeStamp(document, pac, read, whatNext)) return false;
    const StoreOutcome stored = storeStamp(document, assignNumber, whatNext);
    if (stored == StoreOutcome::AnotherDocuments) tellStampNotKept(document);
    return stored == StoreOutcome::Stored;
}

// The base first gets DatabaseBusy and the described failure. When `busy` is itself an
// AutomationError, its base part is then copied over this one, keeping its own number and subject;
// `stored_` is not part of that copy.
HostKeptAfterStamp::HostKeptAfterStamp(const std::exception& busy, bool stored)
    : automation::AutomationError(automation::errors::DatabaseBusy, automation::describeFailure(busy)),
      stored_(stored) {
    // The failure's own number (the writer's lock, or the readers') and subject.
    if (const auto* error = dynamic_cast<const automation::AutomationError*>(&busy))
        static_cast<automation::AutomationError&>(*this) = *error;
}

void raiseStampWaits(model::Document& document, const std::exception& outOfReach, const std::string& whatNext) {
    document.RespuestaError = whatNext;
    throw HostKeptAfterStamp(outOfReach, false);
}

std::string issuedStampWaits(std::int32_t pac) {
    return std::string(pacName(pac)) +
           " lo tiene emitido: la próxima vez que se timbre el documento se tomará de nuevo de ahí.";
}

void raiseHostKept(const model::Document& document, const std::exception& busy) {
    // The bare `throw;` rethrows the exception being handled, so this must run inside its handler.
    // A failure already wrapped, or one met before any stamp, goes on unchanged.
    if (dynamic_cast<const HostKeptAfterStamp*>(&busy) || !model::isStamped(document)) throw;
    throw HostKeptAfterStamp(busy, true);
}

void reportAfterStamp(model::Document& document, const std::exception& failure, std::string_view title) {
    // The failure is logged before RespuestaError is rewritten; CFDStatusID is left alone, so the
    // document stays stamped.
    core::logSkippedFailure(title, failure);
    document.RespuestaError = "El documento quedó timbrado (UUID " + uuidText(document) +
                              "), pero sus archivos no se completaron: " + describe(failure);
    ui::messageBox(document.RespuestaError, ui::Buttons::OK, ui::Icon::Information, title);
}

}  // namespace cfdi::pac
