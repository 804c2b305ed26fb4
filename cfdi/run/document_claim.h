#pragma once
// A desk's claim on a document before it looks it up at the PAC, seals and sends it, or stores a
// stamp that waits for it, so that several desks of one host never issue or store twice for one
// document, whatever each of them loaded and whenever each one's answer comes: under the host's
// write lock the document's row is read as the host holds it now and its record is claimed, in
// the host database as in the folder (cfdi/pac/stamp_journal.h, desk_claim.h). A document stamped meanwhile is the other desk's; one another
// desk is working on is waited for a while (its outcome may settle it) and then left to that
// desk. The claim lasts as long as the object: until the document's outcome is stored.

#include <cstdint>
#include <exception>
#include <memory>
#include <string>

#include "cfdi/model/document.h"

namespace cfdi::pac {
class RecordClaim;
}

namespace cfdi::run {

// The document's row as this desk found it: what a failure of this desk may write over (save.h).
struct FoundRow {
    bool exists = false;
    std::int16_t status = 0;
    std::int16_t cancelledStatus = 0;

    // As the loaded document holds it, where no row was read.
    static FoundRow of(const model::Document& document);
};

class DocumentClaim {
public:
    enum class State {
        Claimed,             // this desk works on the document
        StampedElsewhere,    // the host holds it stamped: nothing is to be done for it here
        InProgressElsewhere  // another desk still works on it after the wait
    };

    // Raises when the host's write lock or the record cannot be had (a busy database, a folder
    // that cannot be written): nothing was sent for the document.
    explicit DocumentClaim(const model::Document& document);
    ~DocumentClaim();
    DocumentClaim(const DocumentClaim&) = delete;
    DocumentClaim& operator=(const DocumentClaim&) = delete;

    State state() const { return state_; }
    const FoundRow& found() const { return found_; }
    // Of a document stamped elsewhere: its UUID and number as the host holds them ("" when none).
    const std::string& storedUuid() const { return uuid_; }
    const std::string& storedNumber() const { return number_; }
    // The claim let go of once the document's outcome is stored; a host out of reach is raised
    // (pac::RecordClaim::release).
    void release() const;
    // The host database was met out of reach while the document was claimed: the claim is let go
    // without trying the host again (pac::RecordClaim::hostOutOfReach).
    void hostOutOfReach(const std::exception& failure) const;

private:
    bool tryOnce(const model::Document& document);

    State state_ = State::InProgressElsewhere;
    FoundRow found_;
    std::string uuid_, number_;
    std::unique_ptr<pac::RecordClaim> record_;
};

}  // namespace cfdi::run
