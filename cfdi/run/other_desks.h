#pragma once
// The documents of a run left to another desk (document_claim.h): one it stamped, one it still
// works on. Nothing is sent for them from this desk, and the clerk hears of them in one box per
// run that lists them, never a box each.
//
// Of a document the other desk stamped, the files are that desk's to write only while it holds
// the document's record (it is alive and finishing them); a record it left behind, holding the
// stored stamp, tells of a desk that ended between the store and the files: this desk writes them
// from it (waiting_stamps.h).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "cfdi/model/document.h"
#include "cfdi/run/document_claim.h"

namespace cfdi::run {

// The document as the host holds it now (its stamp stored meanwhile, say); nothing when the host
// has no such document. The loader tells its own failures, and raises what it does not.
std::shared_ptr<model::Document> reloaded(std::int32_t documentTypeId, std::int32_t documentId);

class LeftToOtherDesks {
public:
    // A document the claim left to another desk; the files of one stamped there are written here
    // when that desk ended before them.
    void add(const model::Document& document, const DocumentClaim& claim);
    // A document whose earlier request, without answer, the PAC may still be issuing (its lookup
    // finds nothing yet): a run after the time its record gives settles it. While this desk
    // holds the document's record.
    void addToSettle(const model::Document& document);
    // One box under "Procesando CFDI" listing them; nothing when none was left.
    void tell() const;
    bool empty() const { return stamped_.empty() && inProgress_.empty() && toSettle_.empty(); }

private:
    struct Stamped {
        std::int32_t id;
        std::string uuid, number;
        bool filesThere;  // the other desk, alive, writes its files
        // " (UUID ..., número ...)", or "" when the host holds neither.
        std::string identity() const;
    };
    std::vector<Stamped> stamped_;
    struct InProgress {
        std::int32_t id;
        std::string machine;  // of the desk that holds it, "" when not known
        double lapsesAt;      // seconds since the epoch; 0 when not known
    };
    std::vector<InProgress> inProgress_;
    struct ToSettle {
        std::int32_t id;
        std::string sentOn;  // as its record says
        double until;        // seconds since the epoch
    };
    std::vector<ToSettle> toSettle_;
};

}  // namespace cfdi::run
