#pragma once
// The one interface of a PAC client, implemented once per PAC: MySuite's full invoicing service
// (PAC 1, cfdi/pac/mysuite), Solución Factible (PAC 2, cfdi/pac/sf) and MySuite's stamp-only
// service (PAC 3, cfdi/pac/mysuite). The batch run holds one client of each PAC
// (cfdi/run/pac_clients.h) and the rules every client follows are written once around it: the
// stamp in stamping.h, the account a cancellation or a file request goes out with in the run.
//
// Outcomes: Done (stamped and stored, found stamped, cancelled), NotDone (not found, refused by
// a check, a rule or the PAC), a negative number for an unexpected failure at the numbered stage
// of the operation ("(Error 1)" to "(Error 4)"), or NotStored (stamping.h) for a stamp the PAC
// gave that waits to be stored. None raises: each one shows its own failures and writes the
// status fields of the document.

#include <cstdint>
#include <filesystem>
#include <string>

#include "cfdi/model/document.h"

namespace cfdi::pac {

struct StampRecord;

inline constexpr std::int16_t Done = 1;
inline constexpr std::int16_t NotDone = 0;

// The PAC's name as the user knows it: "MySuite", "Solución Factible", "MySuite (solo timbrado)".
inline const char* pacName(std::int32_t pac) {
    switch (pac) {
    case 1: return "MySuite";
    case 2: return "Solución Factible";
    default: return "MySuite (solo timbrado)";
    }
}

class PacClient {
public:
    virtual ~PacClient() = default;

    // Whether the PAC issued the document already; when it did, its stamp is taken and stored
    // (Done). A PAC without a lookup service finds nothing.
    virtual std::int16_t lookUp(model::Document& document) = 0;
    // Stamps the document and stores the stamp, then writes its files.
    virtual std::int16_t stamp(model::Document& document) = 0;
    // Cancels a document this PAC stamped (after the cancellation rule, CanCancel, allows it). The
    // result is not stored: that is the run's work.
    virtual std::int16_t cancel(model::Document& document) = 0;
    // Brings one file ("XML", "PDF" or "HTML") of a stamped document from the PAC into `file`;
    // nothing when the file is there or the PAC keeps no files. Shows its own failures.
    virtual void fetchFile(const std::string& extension, const std::filesystem::path& file,
                           model::Document& document) = 0;
    // Writes the files of a stamp the host stored from this PAC's answer, from the record that
    // still holds the answer (the process that stored it ended before the files), as that run
    // would have written them, asking the PAC for nothing. The record stays. Raises.
    virtual void writeFilesOfStoredStamp(model::Document& document, const StampRecord& record) = 0;
    // Reads into the document the stamp of one the host holds as stamped by this PAC but without
    // its UUID: a PAC whose lookup finds a document it issued has what identifies it stored
    // before the stamp is fetched, and a run stopped between the two leaves only that. Writes the
    // files the answer carries; true when the stamp was read (the caller stores it), false when
    // the PAC keeps no documents to ask or did not give it (told). A host out of reach is raised.
    virtual bool completeIssuedStamp(model::Document&) { return false; }
};

}  // namespace cfdi::pac
