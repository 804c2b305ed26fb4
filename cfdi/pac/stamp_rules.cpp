#include "cfdi/pac/stamp_rules.h"

#include <filesystem>

#include "cfdi/model/host_services.h"
#include "cfdi/model/operations.h"
#include "cfdi/model/stamp_rules.h"
#include "core/diagnostics.h"
#include "platform/automation/error.h"
#include "platform/fs/file_io.h"
#include "platform/fs/windows_path.h"
#include "platform/ui/message_box.h"

namespace cfdi::pac {

namespace {

std::string describe(const std::exception& e) { return automation::describeFailure(e); }

std::string uuidText(const model::Document& document) {
    return document.RespuestaCFDIFolioFiscal.empty() ? std::string("desconocido") : document.RespuestaCFDIFolioFiscal;
}

// The folder of the documents, or the system's temporary folder when that one is out of reach
// (the answer must land somewhere).
std::filesystem::path recoveryFolder() {
    try {
        return std::filesystem::path(fs::localPath(model::documentsFolder()));
    } catch (const std::exception& failure) {
        core::logSkippedFailure("GetCFDDocumentsFolder", failure);
        return std::filesystem::temp_directory_path();
    }
}

// The path written, or "" when even that failed.
std::string writeRecoveryFile(const model::Document& document, std::string_view answer) {
    try {
        const std::filesystem::path file = recoveryFolder() / recoveryFileName(document);
        fs::writeFile(file, std::string(answer));
        return file.string();
    } catch (const std::exception& failure) {
        core::logSkippedFailure("RecuperacionTimbre", failure);
        return {};
    }
}

void tellStampNotStored(model::Document& document, const std::string& reason, const std::string& file) {
    std::string text = "El PAC timbró el documento " + std::to_string(document.DocumentID) + " (UUID " +
                       uuidText(document) + "), pero el timbre no quedó guardado completo: " + reason + "\r\n";
    text += file.empty() ? "La respuesta del PAC tampoco pudo escribirse en un archivo; anote el UUID."
                         : "La respuesta del PAC quedó en el archivo '" + file + "'.";
    text += "\r\nNo vuelva a timbrar este documento.";
    document.RespuestaError = text;
    ui::messageBox(text, ui::Buttons::OK, ui::Icon::Critical, "Guardando timbre");
}

}  // namespace

bool refuseStampedDocument(const model::Document& document) {
    if (!model::isStamped(document)) return false;
    ui::messageBox("El documento " + std::to_string(document.DocumentID) + " ya está timbrado (UUID " +
                       uuidText(document) + ") y no se envía de nuevo al PAC.",
                   ui::Buttons::OK, ui::Icon::Information, "Error al momento de timbrar");
    return true;
}

std::string recoveryFileName(const model::Document& document) {
    std::string name = "TimbreRecibido_" + std::to_string(document.DocumentID);
    if (!document.RespuestaCFDIFolioFiscal.empty()) name += "_" + document.RespuestaCFDIFolioFiscal;
    return name + ".xml";
}

bool keepStamp(model::Document& document, std::int32_t pac, std::string_view answer, const std::function<void()>& take) {
    document.CFDStatusID = model::StampedStatus;
    document.RespuestaError.clear();
    document.PAC = static_cast<std::int16_t>(pac);
    std::string reason;
    try {
        take();
    } catch (const std::exception& failure) {
        reason = "la respuesta no pudo leerse: " + describe(failure);
    }
    try {
        model::runDocumentOperation("StoreStamp", document);
    } catch (const std::exception& failure) {
        if (!reason.empty()) reason += "; ";
        reason += "no pudo guardarse: " + describe(failure);
    }
    if (reason.empty()) return true;
    tellStampNotStored(document, reason, writeRecoveryFile(document, answer));
    return false;
}

void reportAfterStamp(model::Document& document, const std::exception& failure, std::string_view title) {
    core::logSkippedFailure(title, failure);
    document.RespuestaError = "El documento quedó timbrado (UUID " + uuidText(document) +
                              "), pero sus archivos no se completaron: " + describe(failure);
    ui::messageBox(document.RespuestaError, ui::Buttons::OK, ui::Icon::Information, title);
}

}  // namespace cfdi::pac
