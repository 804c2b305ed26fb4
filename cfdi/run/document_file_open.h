#pragma once
// Opening one of a stamped document's files (XML, PDF, HTML) with the program the desktop
// associates with it, bringing it back first when it is missing: the XML from where its stamp
// lives (the stamp in memory, the host's stored CFDI, the record of a stamp stored by a process
// that ended before its files, then the PAC that stamped it), MySuite's
// other files from MySuite, any other re-created here. A stamped document's XML is handed out
// (opened, attached to a mail) only when it holds the document's stamped CFDI
// (stamped_xml_check.h): an empty, cut or foreign file is set aside (renamed, never deleted)
// and brought back like a missing one; it goes once its whole replacement is in place, and
// back into its place when none came. The failures of bringing a file back are trapped and told;
// those of naming it (folder, file name) reach the caller.

#include <optional>
#include <string>

#include "cfdi/model/document.h"

namespace cfdi::run {

// Brings the file back when it is missing or, for a stamped document's XML, does not hold the
// stamped CFDI; nothing is shown on the way. nullopt when the file may be handed out; else why
// not: "" when it is simply still missing, or what kept it from coming back, or what is wrong
// with the file.
std::optional<std::string> readyDocumentFile(const std::string& fileExtension, model::Document& document);

// A stamped document's files that are missing, or whose XML does not hold the stamped CFDI, are
// brought back as readyDocumentFile does, nothing opened: the XML always, the HTML and PDF where
// they are made (MySuite renders its own; here they are printed in the older layout only). What
// kept one from coming back is told under "Archivos del documento"; the next run tries again.
void completeDocumentFiles(model::Document& document);

// Opens the file once it is ready (an HTML of the component's own format is brought back by
// previewing it); else says why not under "Abrir Documento".
void openDocumentFile(const std::string& fileExtension, model::Document& document);

// The local ways to re-create a file, raising what fails: the XML from where the stamp lives
// (the stamped XML in memory, the host's copy beside the stamp, the record of the stored stamp
// (cfdi/run/waiting_stamps.h), or MySuite's file service for
// what MySuite stamped; a copy that is not the stamped CFDI is passed over), never by a new
// stamp; the HTML from the print template; the PDF from the HTML (written first when missing).
void createDocumentFile(const std::string& fileExtension, model::Document& document);

}  // namespace cfdi::run
