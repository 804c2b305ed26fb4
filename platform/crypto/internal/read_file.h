#pragma once

#include <filesystem>

#include "platform/automation/variant.h"

namespace crypto::internal {

// The whole file as bytes. `what` names the file's role in the error description, as it
// follows "el archivo" ("de la llave privada", "del certificado"); a missing or unreadable file
// raises errors::FileNotFound.
automation::Bytes readFile(const std::filesystem::path& file, const char* what);

}  // namespace crypto::internal
