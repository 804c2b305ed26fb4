#pragma once
// The printed form of a stamped document as an HTML file, written by the report component from
// the print template of the document's kind, into the documents folder under the document's
// file name for "HTML" (document_files.h), where its callers look for it. Older layout only:
// in the newer layout nothing is written and nothing is shown.

#include <string_view>

#include "cfdi/model/document.h"

namespace cfdi {

// "JustCreate" writes the file; "Preview" writes it and opens it. A document that is not
// stamped gets a message and nothing else, and so does a template file that is not there. The
// choice of the template raises its failures; a form that cannot be written is logged and raised
// as "No se pudo imprimir el documento: <reason>", and nothing is opened.
void printCFD(const model::Document& document, std::string_view action);

}  // namespace cfdi
