#pragma once
// What the document model knows of a stamp: the status of a stamped document, and that nothing
// unsealed (a failed seal, an empty seal) is handed to a PAC. The rules around sending and
// storing a stamp are the PAC clients' (cfdi/pac/stamp_rules.h).

#include <cstdint>
#include <string>

#include "cfdi/model/document.h"
#include "platform/automation/error.h"

namespace cfdi::model {

inline constexpr std::int16_t StampedStatus = 3;

// Status 3: the PAC gave the document its stamp.
bool isStamped(const Document& document);

// The failure of the sealing, raised in place of sending an unsealed CFDI.
class SealFailure : public automation::AutomationError {
public:
    explicit SealFailure(std::string description);
};

// Raised by the store of a stamp that is not this document's to keep: nothing was written, and
// the description tells the user why, naming the UUIDs; `settled` when it asks nothing of the user
// (the document keeps a stamp and no CFDI is left to cancel).
class StampNotKept : public automation::AutomationError {
public:
    explicit StampNotKept(std::string description, bool settled = false);
    bool settled() const { return settled_; }

private:
    bool settled_;
};

// The host holds the UUID already for another document: the PAC answered this document's CFDI
// with that document's stamp (the two CFDIs are the same text).
class StampOfAnotherDocument : public StampNotKept {
public:
    using StampNotKept::StampNotKept;
};

// The document was stamped and stored meanwhile from another desk: that stamp, its number and
// its files stay the document's.
class StampedMeanwhile : public StampNotKept {
public:
    using StampNotKept::StampNotKept;
};

// As StampedMeanwhile, with the very stamp the PAC gave this desk too (it answered both desks'
// requests of the document with its one stamp): the document is stamped, as this desk asked.
class SameStampStoredMeanwhile : public StampedMeanwhile {
public:
    using StampedMeanwhile::StampedMeanwhile;
};

// Why the last sealing on this thread failed ("" after a sealing that did not fail): the
// sealing writes it, sealedXml reads it.
std::string& lastSealFailure();

// The document's CFDI as a PAC is to receive it (GetXML). Raises SealFailure when the text is
// empty (the sealing failed and has shown why) or when a locally sealed CFDI does not carry a
// seal in its XML.
std::string sealedXml(Document& document);

}  // namespace cfdi::model
