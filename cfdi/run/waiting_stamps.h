#pragma once
// What a stamping or cancelling run does first: every stamp a PAC gave in an earlier run that
// still waits in its record (cfdi/pac/stamp_journal.h) in the documents folder, of any document
// of the company, in the run's selection or not, is stored, with no request to any PAC. A record
// left over from a stamp that was stored goes; a record that cannot be stored is shown with its
// UUID and its path, and waits for the next run. Records without an answer are left to the
// stamping of their documents.
//
// A record that holds the stamp the host stored for its document is left over from a process
// that ended between the store and the files: the files are written from it as that run would
// have written them (writeFilesOfStoredStamp), and it goes once the document's XML holds the
// stamp. For a host that keeps no copy of the stamped CFDI it is the only one on this side.
//
// A record another desk holds (cfdi/pac/stamp_journal.h) is that desk's to finish: it is passed
// over. This desk holds each record while it stores or completes it.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "cfdi/model/document.h"
#include "cfdi/run/document_claim.h"

namespace cfdi::run {

// What the run does with a document once its waiting stamp was tried (stored: pac::Done, still
// waiting: pac::NotStored), while the thread's document kind is that document's; `selected`
// tells a document of the run's selection, `found` its row as this desk found it.
using FinishWaiting =
    std::function<void(model::Document&, std::int16_t outcome, bool selected, const FoundRow& found)>;

// The documents of the selection whose waiting stamp was tried: they are done with for the run.
// A host database another desk keeps past the wait ends the round: its words go to `busyHost`,
// and every other record waits for the next run; so does a stamp met by it at its store (one met
// after its store is stored, and is among the documents done with).
std::set<const model::Document*> storeWaitingStamps(const std::vector<std::shared_ptr<model::Document>>& selection,
                                                    const FinishWaiting& finish, std::optional<std::string>& busyHost);

// A stamped document's files from its record of the stored stamp, as above, asking no PAC.
// False when the document has no such record (or it cannot be read: the log says why); raises
// what kept its XML from its place, and the record stays.
bool writeFilesOfStoredStamp(model::Document& document);

}  // namespace cfdi::run
