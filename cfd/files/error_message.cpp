#include "cfd/files/error_message.h"

#include "cfd/files/dialogs/error_dialog.h"
#include "cfd/files/module_document.h"
#include "cfd/values.h"
#include "core/thread_state.h"
#include "platform/ui/form.h"
#include "platform/ui/message_box.h"

namespace cfd::files {

namespace {

constexpr const char* Title = "Mensaje de error";

}  // namespace

void showCFDErrorMessage(db::Connection* conn, std::int32_t moduleId, const std::string& allIds) {
    if (allIds.empty()) {
        ui::inform("Tiene que seleccionar un documento", Title);
        return;
    }
    if (allIds.find(',') != std::string::npos) {
        ui::inform("Solo puede seleccionar un documento a la vez", Title);
        return;
    }
    const auto selected = singleSelection(allIds, Title);
    if (!selected) return;
    const std::int32_t id = *selected;
    const ModuleTable module = moduleTable(conn, moduleId);

    std::string message;
    {
        auto row = core::requireConnection(conn).openRecordset("SELECT * FROM [" + module.table + "] WHERE [" +
                                                               module.key + "]= " + std::to_string(id));
        // A stamping error wins over a cancellation error.
        if (row->eof()) {
            row->close();
            ui::inform("No se encontró el documento " + std::to_string(id) + " en la lista actual", Title);
            return;
        }
        if (isNumber(row->value("CFDStatusID"), -1)) {
            message = row->value("CFDStatusError").textOr("");
        } else if (isNumber(row->value("CFDStatusCancelledID"), -1)) {
            message = row->value("CFDStatusCancelledError").textOr("");
        } else {
            row->close();
            ui::inform("Este documento no tiene mensaje de error asociado", Title);
            return;
        }
        row->close();
    }

    auto window = ui::defaultInstance<dialogs::FrmCFDError>();
    window->label("txtmsg").setCaption(message);
    window->show(ui::Modality::Modal);
}

}  // namespace cfd::files
