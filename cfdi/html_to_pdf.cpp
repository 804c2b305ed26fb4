#include "cfdi/html_to_pdf.h"

#include <algorithm>
#include <exception>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string_view>

#include "cfdi/service_config.h"
#include "core/base64.h"
#include "platform/automation/clerk_words.h"
#include "platform/automation/error.h"
#include "platform/fs/file_io.h"
#include "platform/http/soap_client.h"
#include "platform/ui/message_box.h"

namespace cfdi {

namespace {

automation::Bytes readWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("No se encontró el archivo '" + path + "'");
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A PDF file begins with its signature; anything else the service may answer is not one.
bool isPdf(const automation::Bytes& bytes) {
    static constexpr std::string_view signature = "%PDF";
    return bytes.size() >= signature.size() && std::equal(signature.begin(), signature.end(), bytes.begin());
}

void convert(const std::string& htmlPath, const std::string& pdfPath) {
    // The page travels byte for byte as the file holds it (the system's code page), so that every
    // character of it, those the code page keeps at 0x80 to 0x9F among them, reaches the PDF.
    const automation::Bytes html = readWhole(htmlPath);
    http::SoapClient client;
    client.initFromWsdl(service_config::value(ToolsServiceAddressKey) + "/DocumentService.svc?wsdl");
    const std::string answer =
        client.call("ConvertHtmlToPdf", {http::SoapParameter::positional(core::encodeBytesBase64(html))}).text();
    const automation::Bytes pdf = core::decodeBase64ToBytes(answer);
    if (pdf.empty())
        throw std::runtime_error("El servicio de documentos no devolvió ningún PDF para '" + htmlPath +
                                 "'; no se escribió el archivo '" + pdfPath + "'");
    if (!isPdf(pdf))
        throw std::runtime_error("La respuesta del servicio de documentos para '" + htmlPath +
                                 "' no es un PDF; no se escribió el archivo '" + pdfPath + "'");
    try {
        fs::writeBytes(pdfPath, pdf);
    } catch (const std::exception& failure) {
        throw std::runtime_error("No se pudo escribir el archivo '" + pdfPath + "': " + automation::clerkWords(failure));
    }
}

}  // namespace

void convertHtmlToPdf(const std::string& htmlPath, const std::string& pdfPath) {
    try {
        convert(htmlPath, pdfPath);
    } catch (const std::exception& e) {
        ui::messageBox(automation::clerkWords(e), ui::Buttons::OK, ui::Icon::Information, "Error al generar PDF");
    }
}

}  // namespace cfdi
