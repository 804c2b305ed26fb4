#pragma once
// The file name of a print template as a row of engProformatTemplates gives it. Templates and
// the printouts named after them live in the component's own folder, so the name must be a
// plain file name there.

#include <optional>
#include <string>

namespace cfd::files {

// Whether the name is a plain file name: not empty, no separator ("\" or "/", so no folder
// and no share), no drive (":"), and not a folder step ("." or ".."). Dots inside a name
// ("Factura..htm") are part of it.
bool plainFileName(const std::string& name);

// The name when it is plain; otherwise the refusal is told (title "Generación de CFD"), for an
// empty name that the template has no file name, and the result is nullopt.
std::optional<std::string> checkedTemplateName(const std::string& name);

}  // namespace cfd::files
