#pragma once
// The next number of a quotation, client order, invoice or sales note: the highest counter of
// the existing numbers of the kind (and series) plus one, laid out by the number format kept
// in the settings. Nothing reserves the number; the caller stores it in the new document.

#include <string>
#include <string_view>

#include "platform/db/connection.h"

namespace core {

// strDoc is "Quotation", "ClientOrder", "Invoice" or "Note" (exact). "" when the format has no
// counter; "Error" when anything failed (an unknown kind included). Never raises.
std::string getDocNumber2008(db::Connection* conn, std::string_view strDoc, std::string_view series = {});
// The same, raising what failed: a caller that tells a host out of reach (busy_host.h) apart.
std::string docNumber2008(db::Connection* conn, std::string_view strDoc, std::string_view series = {});

}  // namespace core
