#pragma once
// The files of a stamped document put in front of the user: fetched from the PAC, from the CFD
// server database or from a local folder, written under the document's CFD file name and opened
// with the program the desktop associates with them.

#include <cstdint>
#include <string>

#include "platform/db/connection.h"

namespace cfd::files {

// The file of that type ("PDF", "XML", "HTML") of every selected document that is done, from
// the PAC. Traps its failures: a box with the description, titled "Generación de archivo " and
// the file type.
void createDocumentBasedOnSelectedID(db::Connection* conn, std::int32_t moduleId, const std::string& allIds,
                                     const std::string& fileType);

// Checks the selection and opens the PDF of the one selected document (openCFDPDF).
void createCFDPDFold(db::Connection* conn, std::int32_t moduleId, const std::string& allIds);

// Writes the XML the CFD server keeps for the one selected document into the CFD subfolder and
// opens it. Traps its failures (title "Generación de XML").
void createCFDXML(db::Connection* conn, std::int32_t moduleId, const std::string& allIds);

// Opens the document's PDF from the CFD documents folder, fetching it from the CFD server first
// when it is not there. documentTypeId is replaced by the type of the module's table.
void openCFDPDF(db::Connection* conn, std::int32_t moduleId, std::int16_t& documentTypeId, std::int32_t id);

// Opens the document's HTML or PDF file of the CFD subfolder; when neither exists, waits for
// the document in frmeInvoiceRequest, which prints it once it is done.
void openCFD(db::Connection* conn, std::int16_t documentTypeId, std::int32_t documentId);

}  // namespace cfd::files
