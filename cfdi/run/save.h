#pragma once
// clsDocument.Save: what the PAC answered for one document, written back into the host
// database (the document's own row, its stamp-data row, and in the newer layout its display
// number). The model is read, never changed.

#include "cfdi/model/document.h"
#include "cfdi/run/document_claim.h"

namespace cfdi::run {

// Traps every failure: the first one is shown under "Guardando documento" and ends the call,
// leaving what earlier steps wrote. A host out of reach (another desk keeps it past the wait, its
// file could not be read or written: core/busy_host.h) is raised instead: the run (or the call)
// that met it stops there and tells it once, and no box speaks of a save.
void saveDocument(const model::Document& document);

// A failure of this desk (a lookup, stamp or cancellation that did not come through): only the
// status it failed in (the stamp's, or the cancellation's of a document found stamped) and its
// text, and the document's identifier at the account service where the row has none; and only
// where the row is still as this desk found it, under the host's write lock. What another desk
// stored meanwhile (a stamp above all, with its number) is never written over. Traps its
// failures as saveDocument does (a host out of reach raised). False when the row had changed and
// nothing was written.
bool saveFailure(const model::Document& document, const FoundRow& found);

// The host document of the same kind, other than `document`, whose stamp is `uuid`: its number
// as text, "" when none holds it. Raises what the database raises.
std::string documentHoldingStamp(const model::Document& document, const std::string& uuid);

// The same writes as one transaction, for a stamp just received: all of them or none, and a
// failure raises to the caller (which keeps the PAC's answer) instead of being shown. The
// transaction holds the host's write lock from its start (waiting for it as long as the
// connection waits for any lock); inside it the document is checked not to be stamped meanwhile
// (model::StampedMeanwhile, whose text calls the UUID this desk was given a CFDI to cancel only
// when no document of the host holds it), its UUID not to be another document's
// (model::StampOfAnotherDocument), and only then, when `assignNumber`, it gets the next number of
// its kind and series (GetNextFolio). Nothing is written when one of those raises.
void storeStamp(model::Document& document, bool assignNumber);

}  // namespace cfdi::run
