#include "cfd/files/mysuite_envelope.h"

#include "core/base64.h"
#include "platform/automation/error.h"
#include "platform/xml/escape.h"

namespace cfd::files {

namespace {

constexpr std::string_view ResultPath =
    "/soap:Envelope/soap:Body/RequestTransactionResponse/RequestTransactionResult/Response/";
constexpr std::string_view DataPath =
    "/soap:Envelope/soap:Body/RequestTransactionResponse/RequestTransactionResult/ResponseData/ResponseData";
constexpr std::string_view FaultPath = "/soap:Envelope/soap:Body/soap:Fault/faultstring";

// The value of a selected element, or nothing when the path finds none.
std::optional<std::string> selectedText(const xml::Document& document, std::string_view path) {
    try {
        if (auto node = document.node().selectSingleNode(path)) return node.text();
    } catch (const std::exception&) {
        // An empty document (an answer that was not XML) has nothing to select.
    }
    return std::nullopt;
}

std::string kindDigit(std::string_view fileType) {
    if (fileType == "XML") return "1";
    if (fileType == "HTML") return "2";
    if (fileType == "PDF") return "3";
    return {};
}

}  // namespace

std::string buildGetDocumentRequest(std::string_view schemaNamespace, const GetDocumentRequest& request) {
    // Built empty first and filled through the document, so that "&" or "<" in a value is escaped.
    xml::Document document = xml::Document::parse(
        "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
        "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
        "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><RequestTransaction xmlns=\"" +
        xml::escapeText(schemaNamespace) +
        "\"><Requestor/><Transaction/><Country>MX</Country><Entity/><User/><UserName/><Data1/><Data2/><Data3/>"
        "</RequestTransaction></soap:Body></soap:Envelope>");
    xml::Node operation = document.node().selectSingleNode("/soap:Envelope/soap:Body/RequestTransaction");
    const std::pair<const char*, std::string> values[] = {
        {"Requestor", request.requestor},
        {"Transaction", "GET_DOCUMENT"},
        {"Entity", request.rfc},
        {"User", request.requestor},
        {"UserName", "MX." + request.rfc + "." + request.accountName},
        {"Data1", request.serial},
        {"Data2", request.folio},
        {"Data3", request.fileType},
    };
    for (const auto& [name, value] : values) operation.getElementsByTagName(name).front().setText(value);
    return document.xml();
}

std::string chooseRequestor(const std::string& accountRequestor, bool onTest, const std::string& testRequestor,
                            const std::string& defaultRequestor) {
    if (onTest) return testRequestor;
    return accountRequestor.empty() ? defaultRequestor : accountRequestor;
}

GetDocumentAnswer::GetDocumentAnswer(std::string_view text) {
    document_.loadXML(text, {.fromNetwork = true});
    const std::string result = selectedText(document_, std::string(ResultPath) + "Result").value_or("");
    if (result.empty()) {
        failed_ = true;
        fault_ = selectedText(document_, FaultPath).value_or("");
    } else {
        failed_ = result == "false";
    }
}

std::string GetDocumentAnswer::text(std::string_view path) const {
    if (auto value = selectedText(document_, path)) return *value;
    automation::raise(automation::errors::ObjectNotSet,
                      "La respuesta del PAC no contiene el elemento " + std::string(path.substr(path.rfind('/') + 1)));
}

std::string GetDocumentAnswer::failureMessage() const {
    if (!fault_.empty()) return fault_;
    const std::string base(ResultPath);
    return text(base + "Description") + "\r\n" + text(base + "Hint") + "\r\n" + text(base + "Data");
}

automation::Bytes GetDocumentAnswer::file(std::string_view fileType) const {
    return core::decodeBase64ToBytes(text(std::string(DataPath) + kindDigit(fileType)));
}

}  // namespace cfd::files
