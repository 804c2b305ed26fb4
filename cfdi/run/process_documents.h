#pragma once
// The batch run: every loaded document brought to its final state with its PAC (looked up,
// stamped, cancelled, or found done before), its outcome stored and reported, the files of a
// document done before completed, its files opened and mailed as the after-run options say, progress in the thread's progress window and a
// count at the end: the stamps that reached the database, the cancellations, the documents done
// before and those with an error. A failure of one document at any step is that document's
// message; the run goes on with the next one.
//
// Other desks may run over the same documents at once. A document not stamped when loaded is
// claimed before anything is asked or sent for it (document_claim.h): one another desk stamped
// meanwhile counts as done before, and one it still works on is left to it; neither is an error
// here, and both are told in one box per run that lists them (other_desks.h). The final report
// gives the counts, then every document of the selection with what became of it (one the load
// left out with why, counted with the errors). A failure is
// stored only over the row as this desk found it.

#include <cstdint>
#include <functional>

#include "cfdi/model/collections.h"
#include "cfdi/model/document.h"

namespace cfdi::run {

// The entry-class routines the run calls, by default the entry-class folder's own. Nothing
// fills this at start: it is there for tests, which put others in their place to run a batch
// without the account service or the after-run options.
struct RunServices {
    // Fetches the account settings behind the progress window (PAC 0: the account's own PAC).
    std::function<bool(std::int16_t& pac)> connectToCFDIServer;
    // Opens and mails a done document's files as the after-run options say.
    std::function<void(model::Document&)> afterProcessOpenAndMail;
    // Writes the files a document stamped before lacks (document_file_open.h).
    std::function<void(model::Document&)> completeDocumentFiles;
};

RunServices& runServices();
void resetRunServices();

// True when at least one document was counted (done now, done before or failed); false for an
// empty collection and when the run stopped early (no account settings, a document without
// identifier, Cancel pressed).
bool processDocuments(model::Documents& documents);

}  // namespace cfdi::run
