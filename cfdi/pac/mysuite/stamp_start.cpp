#include "cfdi/pac/mysuite/stamp_start.h"

#include "cfdi/model/stamp_rules.h"
#include "platform/ui/message_box.h"

namespace cfdi::pac::mysuite {

bool refusedBeforeStamping(model::Document& document) {
    if (model::refuseStampedDocument(document)) return true;
    const std::string invalid = document.validData();
    if (invalid.empty()) return false;
    ui::inform(invalid, "Error al momento de timbrar");
    document.CFDStatusID = -1;
    document.RespuestaError = "Error de validación - " + invalid;
    return true;
}

}  // namespace cfdi::pac::mysuite
