#pragma once
// The four stamp values a printed form shows (seal, original string, certificate number and
// approval), copied out of the CFD XML stored with the document into its CFD table.

#include <cstdint>
#include <string>

#include "platform/db/connection.h"

namespace cfd::files {

// Reads the document's row of "<table>CFD". No row: nothing. A document the CFDI component
// stamped (cfdi_stamped.h): nothing either, since that component alone writes the stamp values
// of its documents. A row without XML: the box `noXmlText` titled "Generación de HTML", the values
// left as they were. Failures are raised.
void refreshStampValues(db::Connection* conn, const std::string& table, const std::string& key, std::int32_t documentId,
                        const char* noXmlText);

}  // namespace cfd::files
