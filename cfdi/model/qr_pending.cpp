// Built while the platform has no HTTP service: the QR member reports that it is not available.

#include "cfdi/model/document.h"
#include "core/operations.h"
#include "platform/automation/error.h"

namespace cfdi::model {

std::string Document::getQrCode() {
    automation::raise(core::OperationNotAvailable, "La operación GetQRCode no está disponible");
}

}  // namespace cfdi::model
