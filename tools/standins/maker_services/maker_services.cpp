#include "tools/standins/maker_services/maker_services.h"

#include <fstream>
#include <mutex>
#include <utility>

#include "core/base64.h"
#include "tools/standins/documents/text_pdf.h"
#include "tools/standins/server/loopback_server.h"

namespace standins {

namespace {

constexpr const char* Namespace = "urn:standin:maker";
// A 21 by 21 picture in the manner of a two-dimensional code (three finder squares).
constexpr const char* CodePicture =
    "iVBORw0KGgoAAAANSUhEUgAAABUAAAAVCAAAAACMfPpKAAAAXklEQVR42o1RSQ4AIQzi/5+uodsU62FqQhRRKgJRxmHoMhaZAF9R5UrOfQsQNs4oi5QXk5pwq3vLczfxgl1v5XfjhM1U07/dOrPbbbzNNKHdxEiyQJNst85V3OTfEg7JxfkHfdiTOgAAAABJRU5ErkJggg==";

struct Operation {
    std::string path;
    std::string name;
    std::vector<std::string> parameters;
};

const std::vector<Operation>& operations() {
    static const std::vector<Operation> all = {
        {"/ElectronicInvoicingService.svc", "SetDocumentFormats", {"documentCFDID", "html", "xml", "pdf"}},
        {"/DocumentService.svc", "ConvertHtmlToPdf", {"html"}},
        {"/SecurityService.svc", "ConvertStringtoQrCode", {"text"}},
    };
    return all;
}

// One document/literal operation with text parameters, in a description of its own.
std::string description(const std::string& address, const Operation& operation) {
    std::string elements;
    for (const auto& p : operation.parameters)
        elements += "<xs:element minOccurs=\"0\" name=\"" + p + "\" type=\"xs:string\"/>";
    const std::string& name = operation.name;
    return std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                       "<wsdl:definitions name=\"S\" targetNamespace=\"") + Namespace +
           "\" xmlns:wsdl=\"http://schemas.xmlsoap.org/wsdl/\" xmlns:soap=\"http://schemas.xmlsoap.org/wsdl/soap/\" "
           "xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" xmlns:tns=\"" + Namespace + "\">"
           "<wsdl:types><xs:schema elementFormDefault=\"qualified\" targetNamespace=\"" + Namespace + "\">"
           "<xs:element name=\"" + name + "\"><xs:complexType><xs:sequence>" + elements +
           "</xs:sequence></xs:complexType></xs:element></xs:schema></wsdl:types>"
           "<wsdl:message name=\"In\"><wsdl:part name=\"parameters\" element=\"tns:" + name + "\"/></wsdl:message>"
           "<wsdl:portType name=\"P\"><wsdl:operation name=\"" + name +
           "\"><wsdl:input message=\"tns:In\"/></wsdl:operation></wsdl:portType>"
           "<wsdl:binding name=\"B\" type=\"tns:P\"><soap:binding transport=\"http://schemas.xmlsoap.org/soap/http\"/>"
           "<wsdl:operation name=\"" + name + "\"><soap:operation soapAction=\"" + Namespace + "/" + name +
           "\" style=\"document\"/><wsdl:input><soap:body use=\"literal\"/></wsdl:input></wsdl:operation>"
           "</wsdl:binding><wsdl:service name=\"S\"><wsdl:port name=\"B\" binding=\"tns:B\"><soap:address location=\"" +
           address + operation.path + "\"/></wsdl:port></wsdl:service></wsdl:definitions>";
}

std::string answer(const std::string& operation, const std::string& result) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\">"
           "<s:Body><" + operation + "Response xmlns=\"" + Namespace + "\"><" + operation + "Result>" + result + "</" +
           operation + "Result></" + operation + "Response></s:Body></s:Envelope>";
}

// The text of the request's first element of that local name (the client writes the
// operation's parameters unprefixed), entities of Base64 text needing no resolving.
std::string parameter(const std::string& body, const std::string& name) {
    const auto open = body.find("<" + name + ">");
    if (open == std::string::npos) return {};
    const auto start = open + name.size() + 2;
    const auto close = body.find("</" + name + ">", start);
    return close == std::string::npos ? std::string() : body.substr(start, close - start);
}

std::string result(const Operation& operation, const std::string& body) {
    if (operation.name == "ConvertHtmlToPdf") {
        const auto html = core::decodeBase64ToBytes(parameter(body, "html"));
        const std::string pdf = textPdf(htmlLines(std::string(html.begin(), html.end())));
        return core::encodeBytesBase64(core::Bytes(pdf.begin(), pdf.end()));
    }
    if (operation.name == "ConvertStringtoQrCode") return CodePicture;
    return "true";
}

}  // namespace

struct MakerServices::Impl {
    Impl(const std::string& certificateFile, const std::string& keyFile) : server(certificateFile, keyFile) {}

    LoopbackServer server;
    mutable std::mutex mutex;
    std::vector<std::string> calls;
    std::string logFile;

    void record(const std::string& operation) {
        std::lock_guard lock(mutex);
        calls.push_back(operation);
        if (!logFile.empty()) std::ofstream(logFile, std::ios::app) << operation << std::endl;
    }
};

MakerServices::MakerServices(const std::string& certificateFile, const std::string& keyFile)
    : impl_(std::make_unique<Impl>(certificateFile, keyFile)) {
    Impl& impl = *impl_;
    for (const Operation& operation : operations()) {
        impl.server.routes().Get(operation.path, [&impl, &operation](const httplib::Request&, httplib::Response& response) {
            response.set_content(description(impl.server.address(), operation), "text/xml; charset=utf-8");
        });
        impl.server.routes().Post(operation.path, [&impl, &operation](const httplib::Request& request,
                                                                      httplib::Response& response) {
            impl.record(operation.name);
            response.set_content(answer(operation.name, result(operation, request.body)), "text/xml; charset=utf-8");
        });
    }
}

MakerServices::~MakerServices() { stop(); }

int MakerServices::start(int port) { return impl_->server.start(port); }

void MakerServices::stop() { impl_->server.stop(); }

std::string MakerServices::address() const { return impl_->server.address(); }

void MakerServices::setLogFile(std::string path) {
    std::lock_guard lock(impl_->mutex);
    impl_->logFile = std::move(path);
}

std::vector<std::string> MakerServices::calls() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->calls;
}

}  // namespace standins
