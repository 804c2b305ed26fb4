#pragma once
// The identity a repeated request carries after MySuite answered "5024": the document looked
// up by batch and serial, and the UUID of the found document issued on the document's date.

#include <string>

#include "cfdi/model/document.h"

namespace cfdi::pac::mysuite {

// The code of an answer that does not know the document by the identity sent.
inline constexpr const char* UnknownDocumentCode = "5024";

// Sends "LOOKUP_ISSUED_BATCH_AND_SERIAL" with Serial and Folio; when a found document was
// issued on the document's date, its UUID replaces uuid. Raises on an unreadable answer.
void lookUpUuid(model::Document& document, std::string& uuid);

}  // namespace cfdi::pac::mysuite
