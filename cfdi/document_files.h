#pragma once
// Where a document's files live and what they are called. Every file Sellaro writes or opens for
// a document (XML, PDF, HTML, and the XML written before sealing) is named here, so a file
// written by one part of the component is found by the others.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/automation/variant.h"

namespace cfdi {

// The host id of a model's DocumentID: the "CFDDocumentIDRange" offset (n × 1000000 for a
// setting n above 0) taken off, unless that gives a negative id.
std::int32_t hostDocumentId(std::int32_t documentId);

// The name, without folder, of a document of the current kind and layout:
//   "XML.A20":        <issuer RFC>_<kind>ID-<DocumentID>_<receiver RFC>.XML
//   any other text:   <issuer RFC>_<kind>_CFDi-<series><number>_<receiver RFC>.<extension>
// (the empty extension leaves the name ending with "."). RFCs lose their "-" and blanks; the
// receiver RFC is empty in the newer layout. An empty context RFC is first filled from the
// issuer view. Series and number are read from the host row as stored (a failing read shows
// its message and leaves that part empty). Raises when a part read from the host holds a
// character that cannot stand in a file name (a path separator, for one).
std::string buildCFDFileName(std::int32_t documentId, std::string_view extension);

// The folder of the documents' files, as a prefix for a file name (it ends with "/" whether or
// not the setting does): the setting "CFDDocumentsPath" when it names an existing folder, else
// the "CFD" subfolder of the component's folder (created when missing; one level). Raises when
// it cannot be created.
std::string getCFDDocumentsFolder();

// What a run does first in the documents folder: removes the temporaries that a run ended before
// its files were renamed into place left there (fs::removeLeftTemporaries), never those of a run
// still going. A folder that cannot be had is left for the run to tell; it is only logged here.
// A host out of reach, whose setting names the folder, is raised.
void removeLeftTemporaries();

// The date of the host document (host id, no offset) as "yyyy-mm-dd"; Null when the row or its
// date is missing; Empty for a kind outside 5 to 10 in the older layout.
automation::Variant documentDateText(std::int32_t documentId);

// The component's own folder, for files that live beside it.
std::string componentFolder();

}  // namespace cfdi
