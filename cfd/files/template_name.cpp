#include "cfd/files/template_name.h"

#include "cfd/files/messages.h"
#include "platform/ui/message_box.h"

namespace cfd::files {

bool plainFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find_first_of("\\/:") == std::string::npos;
}

std::optional<std::string> checkedTemplateName(const std::string& name) {
    if (plainFileName(name)) return name;
    if (name.empty()) {
        ui::inform(NoTemplateFileText, CfdTitle);
        return std::nullopt;
    }
    ui::inform("El nombre de archivo de la plantilla '" + name +
                   "' no es válido: debe ser un archivo de la carpeta del componente, sin carpetas ni \"..\"",
               CfdTitle);
    return std::nullopt;
}

}  // namespace cfd::files
