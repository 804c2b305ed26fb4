// The three files MySuite renders of a stamped document, in the CFD documents folder.

#include <filesystem>

#include "cfdi/model/host_services.h"
#include "cfdi/pac/mysuite/answer.h"
#include "cfdi/pac/mysuite/client.h"
#include "cfdi/pac/mysuite/lookup.h"
#include "cfdi/pac/mysuite/stamp_readers.h"
#include "cfdi/pac/mysuite/transport.h"
#include "core/base64.h"
#include "core/busy_host.h"
#include "core/component.h"
#include "platform/automation/clerk_words.h"
#include "platform/automation/error.h"
#include "platform/fs/file_io.h"
#include "platform/runtime/codepage.h"
#include "platform/ui/message_box.h"

namespace cfdi::pac::mysuite {

namespace {

// The kind names the file's extension and the answer's element: nothing else may reach the path.
const char* dataPathOf(const std::string& kind) {
    if (kind == "XML") return paths::ResponseData1;
    if (kind == "HTML") return paths::ResponseData2;
    if (kind == "PDF") return paths::ResponseData3;
    automation::raise(automation::errors::InvalidCall, "Tipo de archivo no válido: " + kind);
}

std::filesystem::path filePath(const std::string& kind, const model::Document& document) {
    dataPathOf(kind);
    return std::filesystem::path(model::documentsFolder() + model::buildCfdFileName(document.DocumentID, kind));
}

automation::Bytes writeAndReadBack(const std::filesystem::path& file, const std::string& base64) {
    fs::writeBytes(file, core::decodeBase64ToBytes(base64));
    return fs::readBytes(file);
}

// The file's text, its lines joined with nothing between them. MySuite writes its pages and
// files in UTF-8; one in Windows-1252 is read as such, so the readers always get UTF-8.
std::string joinedLines(const std::filesystem::path& file) {
    std::string text = runtime::textFromBytes(fs::readFile(file));
    std::erase(text, '\r');
    std::erase(text, '\n');
    return text;
}

}  // namespace

automation::Bytes mySuiteGuardarArchivo(const std::string& fileExtension, const std::string& base64Data,
                                        model::Document& document, bool mayAskThePac) {
    automation::Bytes result;
    try {
        const auto file = filePath(fileExtension, document);
        if (!base64Data.empty()) {
            result = writeAndReadBack(file, base64Data);
        } else if (mayAskThePac) {
            document.save();
            result = mySuiteObtenerArchivo(fileExtension, document);
        }
        if (std::filesystem::exists(file) && (fileExtension == "XML" || fileExtension == "HTML")) {
            const std::string text = joinedLines(file);
            if (!text.empty()) {
                if (fileExtension == "XML") mySuiteLeerTimbreXML(text, document);
                else mySuiteLeerTimbreHTML(text, document);
            }
        }
    } catch (const std::exception& failure) {
        if (core::isHostOutOfReach(failure)) throw;
        ui::messageBox(automation::clerkWords(failure), ui::Buttons::OK, ui::Icon::Information,
                       "Bajando archivo " + fileExtension);
    }
    return result;
}

automation::Bytes mySuiteObtenerArchivo(const std::string& fileExtension, model::Document& document) {
    try {
        return mySuiteObtenerArchivo(fileExtension, filePath(fileExtension, document), document);
    } catch (const std::exception& failure) {
        ui::messageBox(automation::clerkWords(failure), ui::Buttons::OK, ui::Icon::Information,
                       core::componentName());
    }
    return {};
}

automation::Bytes mySuiteObtenerArchivo(const std::string& fileExtension, const std::filesystem::path& file,
                                        model::Document& document) {
    automation::Bytes result;
    try {
        const char* dataPath = dataPathOf(fileExtension);
        if (std::filesystem::exists(file)) return result;

        std::string uuid = document.RespuestaCFDIFolioFiscal;
        // One lookup at most: a document the service still does not know afterwards is a
        // failed answer like any other.
        for (bool lookUp = false;; lookUp = true) {
            if (lookUp) lookUpUuid(document, uuid);
            const std::string text = uuid.empty()
                                         ? mySuiteRequest("GET_DOCUMENT", document.Serial, document.Folio, fileExtension)
                                         : mySuiteRequest("GET_DOCUMENT", uuid, "", fileExtension);
            if (text.empty()) return result;  // the transport has shown why
            const Answer answer(text);
            if (answer.failed()) {
                if (!lookUp && answer.text(paths::Code) == UnknownDocumentCode) continue;
                ui::messageBox(answer.errorText(), ui::Buttons::OK, ui::Icon::Information, core::componentName());
                return result;
            }
            const std::string data = answer.text(dataPath);
            if (data.empty()) {
                ui::messageBox("La respuesta del servidor no incluye el archivo " + fileExtension, ui::Buttons::OK,
                               ui::Icon::Information, "CFDI");
                return result;
            }
            result = writeAndReadBack(file, data);
            return result;
        }
    } catch (const std::exception& failure) {
        ui::messageBox(automation::clerkWords(failure), ui::Buttons::OK, ui::Icon::Information,
                       core::componentName());
    }
    return result;
}

}  // namespace cfdi::pac::mysuite
