#pragma once
// The rules every PAC client follows around a stamp, so that one sale gets one stamp and a
// stamp once received is never lost:
// - a document the PAC has stamped is never sent to be stamped again;
// - a stamp received is stored first, in one transaction with the document's status and
//   number, before any file is written; when it cannot be stored, the PAC's answer is written
//   to a recovery file beside the documents and the user is told so;
// - a failure after the stored stamp leaves the document stamped;
// - a host database another desk keeps past the wait is met once: the run stops there, and its
//   one box tells what became of the stamp (HostKeptAfterStamp); the next run finishes it from
//   its record, with no request.

#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <string_view>

#include "cfdi/model/document.h"
#include "platform/automation/error.h"
#include "platform/ui/message_box.h"

namespace cfdi::pac {

// For a stamped document: shows why it is not sent again (title "Error al momento de timbrar")
// and gives true; the document is left as it was. False for any other document.
bool refuseStampedDocument(const model::Document& document);

// A stamp from a PAC's success answer, kept in two steps so that what makes it survive a
// failure can come between them. takeStamp marks the document stamped by `pac` and lets `read`
// take the stamp fields from the answer, touching no database; storeStamp stores it at once
// through the "StoreStamp" operation, which gives the document its next number inside the
// store's transaction when `assignNumber` (PACs that number documents themselves have set it
// already), and raises when it cannot store. When a step fails the stamp is not undone: the user
// is told (whatever ShowMsg says) the UUID, the reason and `whatNext` (where the answer is kept
// and what becomes of it), RespuestaError holds that text; the caller then writes no files. A
// stamp the store refuses as not this document's (model::StampNotKept: another document holds
// it, or the document was stamped meanwhile from another desk) is told as the store says, but for
// the stamp another document holds, which the caller tells (tellStampNotKept) or settles by
// sending a CFDI of the document's own. A host another desk keeps past the wait is no step that
// failed: storeStamp raises it as HostKeptAfterStamp, not stored, for the run to tell, with
// `whatNext` in RespuestaError.
enum class StoreOutcome {
    Stored,
    Waits,             // not stored: the answer waits where `whatNext` says
    NotKept,           // not this document's stamp: nothing of it is to be stored, ever
    AnotherDocuments,  // as NotKept: the stamp is another document's, whose CFDI came out the same text
    StoredMeanwhile,   // as NotKept: another desk stored this very stamp meanwhile; the document is stamped
};
bool takeStamp(model::Document& document, std::int32_t pac, const std::function<void()>& read,
               const std::string& whatNext);
StoreOutcome storeStamp(model::Document& document, bool assignNumber, const std::string& whatNext);
// Shows why the stamp was not kept (RespuestaError, as the store gave it): critical unless the
// store found it settled, with nothing for the user to do.
void tellStampNotKept(const model::Document& document, ui::Icon icon = ui::Icon::Critical);
// Both, one after the other. True when the stamp is stored whole.
bool keepStamp(model::Document& document, std::int32_t pac, const std::function<void()>& read, bool assignNumber,
               const std::string& whatNext);

// What to say and record when a step after the stored stamp fails (files, QR, printed forms):
// the document stays stamped; the reason is shown under `title` and kept in RespuestaError.
void reportAfterStamp(model::Document& document, const std::exception& failure, std::string_view title);

// A host database out of reach (core/busy_host.h: another desk keeps it past the wait, its file
// could not be read or written), met once the PAC gave the document its stamp: the failure as it came (the run stops for it and tells it, once), and
// whether the stamp is stored (what follows the store, its files, is left to the next run) or
// waits whole in its record for the next run to store it. Either way the record keeps the PAC's
// answer and nothing is asked of the PAC again.
class HostKeptAfterStamp : public automation::AutomationError {
public:
    HostKeptAfterStamp(const std::exception& busy, bool stored);
    bool stored() const { return stored_; }

private:
    bool stored_;
};

// Raises a host out of reach met once the stamp is in the document and before it is stored, the
// stamp waiting whole in its record: `whatNext` (where it waits) becomes the document's
// RespuestaError, for the run's box.
[[noreturn]] void raiseStampWaits(model::Document& document, const std::exception& outOfReach,
                                  const std::string& whatNext);

// Where the stamp of a document the PAC's lookup found issued waits while the host holds only what
// identifies it (its batch and serial): with the PAC `pac`, which gives it again at the next run.
std::string issuedStampWaits(std::int32_t pac);

// Raises a host another desk keeps past the wait, met while the document was at the PAC's hands:
// as it came when the document holds no stamp, else as HostKeptAfterStamp (stored, but for the
// store's own, which says it was not). Called from the handler of that failure.
[[noreturn]] void raiseHostKept(const model::Document& document, const std::exception& busy);

}  // namespace cfdi::pac
