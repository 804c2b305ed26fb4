#pragma once
// The account service's record of one document: its identifier there, asked for while the
// document is loaded, and the outcome reported after the run has stored it (with the stamped
// XML uploaded to the invoicing service first when the document has no error). Both trap their
// failures and show them, whatever ShowMsg says.

#include <cstdint>
#include <string>

#include "cfdi/model/document.h"

namespace cfdi::run {

// The component's own version, as the status report names it after "/DLL-CFDI".
inline constexpr const char* ComponentVersion = "1.0.0";

// The fields of the status report, form-encoded in the order the service reads them.
std::string statusReportQuery(const model::Document& document);

// Reports the outcome, its fields in the request's body (never in the address: they carry the
// PAC's whole answer); a reply other than "1" gets a message under "Reportando estatus al
// servidor de CFDI". Nothing in the model changes.
void setDocumentStatus(const model::Document& document);

// The document's identifier at the account service; 0, after a message under "Solicitando ID
// de documento", when none could be obtained.
std::int32_t getDocumentCFDID(std::int32_t documentId);

}  // namespace cfdi::run
