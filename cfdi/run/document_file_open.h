#pragma once
// Opening one of a stamped document's files (XML, PDF, HTML) with the program the desktop
// associates with it, bringing it back first when it is missing: from MySuite for documents it
// stamped, or re-created here. Neither routine traps errors.

#include <string>

#include "cfdi/model/document.h"

namespace cfdi::run {

// Opens the file; when it is still missing after the attempt to bring it back, says so under
// "Abrir Documento".
void openDocumentFile(const std::string& fileExtension, model::Document& document);

// The local ways to re-create a file: the XML from where the stamp lives (the stamped XML in
// memory, the host's copy beside the stamp, or MySuite's file service for what MySuite
// stamped), never by a new stamp; the HTML from the print template; the PDF from the HTML
// (written first when missing).
void createDocumentFile(const std::string& fileExtension, model::Document& document);

}  // namespace cfdi::run
