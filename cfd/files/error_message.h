#pragma once
// The stored stamping or cancellation error of the one document selected in the host's list,
// shown in frmCFDError.

#include <cstdint>
#include <string>

#include "platform/db/connection.h"

namespace cfd::files {

// Refuses an empty selection and one of several documents with a box titled "Mensaje de
// error". Traps nothing: a selection that is not a number, a module without a usable table or
// a document without a row raise.
void showCFDErrorMessage(db::Connection* conn, std::int32_t moduleId, const std::string& allIds);

}  // namespace cfd::files
