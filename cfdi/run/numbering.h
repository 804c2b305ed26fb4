#pragma once
// Two rules of clsDocument that read the host database: the number of the next document of the
// same kind and series (for the PACs that do not number documents themselves), and whether a
// document may be cancelled (not when payments are recorded against it). Neither traps errors.

#include <string>

#include "cfdi/model/document.h"

namespace cfdi::run {

// The last number of the document's kind and series, plus one, as text (padded by the invoice
// number mask where the kind has one). The series is passed as a query parameter.
std::string getNextFolio(const model::Document& document);

// False, after a message under "Validación CFDI", for an invoice or fee/lease receipt of the
// older layout with an amount paid; true otherwise.
bool canCancel(const model::Document& document);

}  // namespace cfdi::run
