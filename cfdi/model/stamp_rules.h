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

// Raised by the store of a stamp whose UUID the host holds already for another document: the
// PAC answered this document's CFDI with that document's stamp (the two CFDIs are the same
// text), which is not this document's.
class StampOfAnotherDocument : public automation::AutomationError {
public:
    explicit StampOfAnotherDocument(std::string description);
};

// Why the last sealing on this thread failed ("" after a sealing that did not fail): the
// sealing writes it, sealedXml reads it.
std::string& lastSealFailure();

// The document's CFDI as a PAC is to receive it (GetXML). Raises SealFailure when the text is
// empty (the sealing failed and has shown why) or when a locally sealed CFDI does not carry a
// seal in its XML.
std::string sealedXml(Document& document);

}  // namespace cfdi::model
