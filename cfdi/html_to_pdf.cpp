#include "cfdi/html_to_pdf.h"

#include <exception>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "cfdi/service_config.h"
#include "core/base64.h"
#include "platform/automation/error.h"
#include "platform/fs/file_io.h"
#include "platform/http/soap_client.h"
#include "platform/runtime/codepage.h"
#include "platform/ui/message_box.h"

namespace cfdi {

namespace {

std::string readWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("No se encontró el archivo '" + path + "'");
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void convert(const std::string& htmlPath, const std::string& pdfPath) {
    // The file is in the system's code page; the service takes one byte per character.
    const std::string html = runtime::cp1252ToUtf8(readWhole(htmlPath));
    http::SoapClient client;
    client.initFromWsdl(service_config::value(ToolsServiceAddressKey) + "/DocumentService.svc?wsdl");
    const std::string answer =
        client.call("ConvertHtmlToPdf", {http::SoapParameter::positional(core::encodeTextBase64(html))}).text();
    const automation::Bytes pdf = core::decodeBase64ToBytes(answer);
    try {
        fs::writeBytes(pdfPath, pdf);
    } catch (const std::exception& failure) {
        throw std::runtime_error("No se pudo escribir el archivo '" + pdfPath + "': " + automation::describeFailure(failure));
    }
}

}  // namespace

void convertHtmlToPdf(const std::string& htmlPath, const std::string& pdfPath) {
    try {
        convert(htmlPath, pdfPath);
    } catch (const automation::AutomationError& e) {
        ui::messageBox(e.description(), ui::Buttons::OK, ui::Icon::Information, "Error al generar PDF");
    } catch (const std::exception& e) {
        ui::messageBox(e.what(), ui::Buttons::OK, ui::Icon::Information, "Error al generar PDF");
    }
}

}  // namespace cfdi
