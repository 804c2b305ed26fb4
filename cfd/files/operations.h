#pragma once
// Plugs the CFD file and printed-output operations into Orrick's entry class: the members
// CreateDocumentBasedOnSelectedID (also ExecuteFunction's "CreateCFDPDF", "CreateCFDXML" and
// "CreateCFDHTML"), CreateCFDPDFold, CreateCFDXML, OpenCFDPDF, OpenCFD, CreateCFDHTML,
// ShowCFDErrorMessage, PrintCFDHTML and OpenOutlook. Called once when the component loads.

namespace cfd::files {

void provideOperations();

}  // namespace cfd::files
