#include "platform/http/soap_client.h"

#include "platform/automation/clerk_words.h"
#include "platform/automation/error.h"
#include "platform/http/wsdl.h"

namespace http {

namespace {

constexpr const char* Soap11 = "http://schemas.xmlsoap.org/soap/envelope/";
constexpr const char* Soap12 = "http://www.w3.org/2003/05/soap-envelope";
constexpr const char* SoapEncoding = "http://schemas.xmlsoap.org/soap/encoding/";
constexpr const char* SchemaInstance = "http://www.w3.org/2001/XMLSchema-instance";
constexpr const char* Schema = "http://www.w3.org/2001/XMLSchema";
constexpr int ErrorNumber = -2147467259;       // E_FAIL
constexpr int ServerFaultNumber = -2147352567;  // DISP_E_EXCEPTION: the server raised

[[noreturn]] void fail(const std::string& description) { automation::raise(ErrorNumber, description); }
// The service answered, or is described, in a way the client cannot use: the clerk's words name
// its server (clerk_words.h); the description goes to the log.
[[noreturn]] void unusable(const std::string& description, const std::string& address) {
    automation::raiseAbout(automation::errors::ServiceUnusable, description, address);
}

std::string localPart(const std::string& qname) {
    size_t colon = qname.find(':');
    return colon == std::string::npos ? qname : qname.substr(colon + 1);
}

std::string defaultAction(const std::string& ns, const std::string& operation) {
    if (ns.empty()) return operation;
    return ns.back() == '/' ? ns + operation : ns + "/" + operation;
}

std::string textOf(const xml::Node& node, const std::string& path) {
    xml::Node found = node.selectSingleNode(path);
    return found ? found.text() : std::string();
}

std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

// The words of a fault: its faultstring (SOAP 1.2: its reason), else its code.
std::string faultWords(const xml::Node& fault, std::string& code) {
    code = trim(textOf(fault, "faultcode | s12:Code/s12:Value"));
    std::string text = trim(textOf(fault, "faultstring | s12:Reason/s12:Text"));
    return text.empty() ? code : text;
}

// The fault of an answer text, or a null node when the text is no SOAP envelope holding one.
xml::Node faultIn(xml::Document& doc, std::string_view text) {
    if (text.empty() || !doc.loadXML(text, {.fromNetwork = true})) return {};
    doc.setSelectionLanguage(xml::SelectionLanguage::XPath);
    doc.addSelectionNamespace("s11", Soap11);
    doc.addSelectionNamespace("s12", Soap12);
    return doc.node().selectSingleNode("/s11:Envelope/s11:Body/s11:Fault | /s12:Envelope/s12:Body/s12:Fault");
}

}  // namespace

bool isSoapFault(const Response& response) {
    if (response.error) return false;
    xml::Document doc;
    return !faultIn(doc, response.text()).isNull();
}

std::optional<std::string> soapFaultText(std::string_view body) {
    xml::Document doc;
    const xml::Node fault = faultIn(doc, body);
    if (fault.isNull()) return std::nullopt;
    std::string code;
    return faultWords(fault, code);
}

struct SoapClient::State {
    std::string endpoint;
    std::string targetNamespace;
    bool described = false;
    std::map<std::string, detail::SoapOperation> operations;
    Timeouts timeouts;

    detail::SoapOperation operation(const std::string& name) const {
        if (endpoint.empty()) unusable("The SOAP client has not been initialised", endpoint);
        if (auto it = operations.find(name); it != operations.end()) return it->second;
        if (described) unusable("The operation " + name + " is not in the service description", endpoint);
        detail::SoapOperation plain;
        plain.name = name;
        plain.soapAction = defaultAction(targetNamespace, name);
        plain.requestElement = name;
        plain.requestNamespace = targetNamespace;
        return plain;
    }
};

SoapClient::SoapClient() : state_(std::make_unique<State>()) {}
SoapClient::~SoapClient() = default;
SoapClient::SoapClient(SoapClient&&) noexcept = default;
SoapClient& SoapClient::operator=(SoapClient&&) noexcept = default;

void SoapClient::initFromWsdl(const std::string& wsdlAddress, const std::string& service, const std::string& port) {
    detail::ServiceDescription description = detail::readWsdl(wsdlAddress, service, port, state_->timeouts);
    state_->endpoint = description.endpoint;
    state_->targetNamespace = description.targetNamespace;
    state_->operations = std::move(description.operations);
    state_->described = true;
}

void SoapClient::initEndpoint(const std::string& endpoint, const std::string& targetNamespace) {
    state_->endpoint = endpoint;
    state_->targetNamespace = targetNamespace;
    state_->operations.clear();
    state_->described = false;
}

const std::string& SoapClient::endpoint() const { return state_->endpoint; }

void SoapClient::setEndpoint(const std::string& endpoint) { state_->endpoint = endpoint; }

void SoapClient::setTimeouts(Timeouts timeouts) { state_->timeouts = timeouts; }

std::string SoapClient::envelope(const std::string& operationName, const std::vector<SoapParameter>& parameters) const {
    detail::SoapOperation operation = state_->operation(operationName);
    xml::Document doc;
    xml::Node envelope = doc.appendChild(doc.createElementNS(Soap11, "soap:Envelope"));
    if (operation.encoded) {
        envelope.setAttribute("xmlns:xsi", SchemaInstance);
        envelope.setAttribute("xmlns:xsd", Schema);
    }
    xml::Node body = envelope.appendChild(doc.createElementNS(Soap11, "soap:Body"));
    const std::string& ns = operation.requestNamespace;
    bool qualified = operation.qualifiedParameters && !ns.empty();
    // Qualified parameters share the request element's default namespace; unqualified ones
    // need the request element under a prefix so that they stay in no namespace.
    xml::Node request = body.appendChild(ns.empty() ? doc.createElement(operation.requestElement)
                                         : qualified ? doc.createElementNS(ns, operation.requestElement)
                                                     : doc.createElementNS(ns, "m:" + operation.requestElement));
    if (operation.encoded) request.setAttributeNS(Soap11, "soap:encodingStyle", SoapEncoding);

    for (size_t i = 0; i < parameters.size(); ++i) {
        const SoapParameter& parameter = parameters[i];
        std::string name = parameter.name;
        std::string type;
        if (i < operation.parameters.size() && (name.empty() || name == operation.parameters[i].first)) {
            name = operation.parameters[i].first;
            type = operation.parameters[i].second;
        }
        if (name.empty())
            unusable("The operation " + operationName + " has no parameter " + std::to_string(i + 1) +
                         " in its service description; give the parameter's name",
                     state_->endpoint);
        xml::Node element = request.appendChild(qualified ? doc.createElementNS(ns, name) : doc.createElement(name));
        if (operation.encoded && !type.empty() && !parameter.xml) element.setAttribute("xsi:type", "xsd:" + localPart(type));
        if (parameter.xml) {
            xml::Document fragment;
            if (!fragment.loadXML("<fragment>" + parameter.value + "</fragment>"))
                unusable("The XML given for the parameter " + name + " is not well-formed: " +
                             fragment.parseError().describe(),
                         state_->endpoint);
            for (const xml::Node& child : fragment.documentElement().childNodes())
                element.appendChild(doc.importNode(child, true));
        } else {
            element.setText(parameter.value);
        }
    }
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + envelope.xml();
}

SoapResult SoapClient::call(const std::string& operationName, const std::vector<SoapParameter>& parameters,
                            const std::string* soapAction) const {
    detail::SoapOperation operation = state_->operation(operationName);
    std::string action = soapAction ? *soapAction : operation.soapAction;
    Request request;
    request.url = state_->endpoint;
    request.headers = {{"Content-Type", "text/xml; charset=utf-8"}, {"SOAPAction", "\"" + action + "\""}};
    request.body = envelope(operationName, parameters);
    request.timeouts = state_->timeouts;
    Response response = send(request);
    response.raiseOnTransportError();

    const std::string httpFailure = response.failure();
    SoapResult result;
    result.status_ = response.status;
    if (!result.document_.loadXML(response.text(), {.fromNetwork = true})) {
        if (response.status >= 400) fail(httpFailure);
        unusable("The answer of the service cannot be read: " + result.document_.parseError().describe(),
                 request.url);
    }
    result.document_.setSelectionLanguage(xml::SelectionLanguage::XPath);
    result.document_.addSelectionNamespace("s11", Soap11);
    result.document_.addSelectionNamespace("s12", Soap12);
    xml::Node body = result.document_.node().selectSingleNode("/s11:Envelope/s11:Body | /s12:Envelope/s12:Body");
    if (body.isNull()) {
        if (response.status >= 400) fail(httpFailure);
        unusable("The answer of the service is not a SOAP envelope", request.url);
    }

    if (xml::Node fault = body.selectSingleNode("s11:Fault | s12:Fault")) {
        std::string code;
        const std::string words = faultWords(fault, code);
        throw automation::AutomationError(ServerFaultNumber, words, code);
    }
    if (response.status >= 400) fail(httpFailure);

    result.answer_ = body.selectSingleNode("*[1]");
    if (result.answer_) {
        for (const xml::Node& child : result.answer_.selectNodes("*")) {
            // Encoded answers may hand a value over by reference to a multiRef element.
            std::string href = child.getAttribute("href").value_or("");
            xml::Node target = href.size() > 1 && href[0] == '#' ? body.selectSingleNode("//*[@id='" + href.substr(1) + "']") : xml::Node();
            result.results_.push_back(target ? target : child);
        }
    }
    return result;
}

std::string SoapResult::text() const { return results_.empty() ? std::string() : results_.front().text(); }

xml::Document SoapResult::resultDocument() const {
    xml::Document doc;
    if (!results_.empty()) doc.appendChild(doc.importNode(results_.front(), true));
    return doc;
}

}  // namespace http
