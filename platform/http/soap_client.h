#pragma once
// A SOAP 1.1 client in the manner of the original's SOAP toolkit: initialised from a service
// description (WSDL) address, or given an endpoint directly, it calls an operation with
// parameters and gives back the operation's result. A SOAP fault raises an AutomationError
// whose description is the fault's faultstring (source: its faultcode); an HTTP error status
// without a fault and every transport error raise too.
//
// From a WSDL the client takes, for the operations of its first SOAP 1.1 port (or the one
// named): the endpoint (soap:address), each operation's SOAPAction, its style (document or rpc)
// and use (literal or encoded), the namespace of its request element and its parameter names
// in order, so that parameters may be given by position. It follows wsdl:import and the
// schema imports and includes of the description, each fetched the same way.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/http/request.h"
#include "platform/xml/document.h"

namespace http {

struct SoapParameter {
    std::string name;    // empty: the operation's parameter at this position in the WSDL
    std::string value;   // text, escaped as element content; or XML when `xml` is set
    bool xml = false;    // `value` is an XML fragment placed inside the parameter element as is

    static SoapParameter text(std::string name, std::string value) { return {std::move(name), std::move(value), false}; }
    static SoapParameter fragment(std::string name, std::string xml) { return {std::move(name), std::move(xml), true}; }
    // Positional: the name comes from the WSDL.
    static SoapParameter positional(std::string value) { return {{}, std::move(value), false}; }
};

// Whether an answer's body is a SOAP envelope (1.1 or 1.2) holding a Fault: the service's own
// refusal, which SOAP services send with an HTTP error status. False after a transport error.
bool isSoapFault(const Response& response);
// The fault's own words (its faultstring, else its code) when the text is a SOAP envelope
// holding a Fault; nothing otherwise.
std::optional<std::string> soapFaultText(std::string_view body);

class SoapResult {
public:
    // The whole answer envelope.
    const xml::Document& document() const { return document_; }
    // The element the operation answered with (first child of soap:Body).
    xml::Node answer() const { return answer_; }
    // The answer's child elements, references to multiRef values resolved.
    const std::vector<xml::Node>& results() const { return results_; }
    // The text of the first result ("" when there is none): what the original returned for a
    // call whose result is one value.
    std::string text() const;
    // The first result element alone as a document of its own (null document when none).
    xml::Document resultDocument() const;
    int status() const { return status_; }

private:
    friend class SoapClient;
    xml::Document document_;
    xml::Node answer_;
    std::vector<xml::Node> results_;
    int status_ = 0;
};

class SoapClient {
public:
    SoapClient();
    ~SoapClient();
    SoapClient(SoapClient&&) noexcept;
    SoapClient& operator=(SoapClient&&) noexcept;

    // The original's initialisation from a WSDL: an http(s) address, or a file path. Raises
    // when it cannot be read, is not a WSDL, or has no SOAP 1.1 port (matching the names given).
    void initFromWsdl(const std::string& wsdlAddress, const std::string& service = {}, const std::string& port = {});
    // Without a description: operations are document/literal, their request element in
    // `targetNamespace`, their parameters named by the caller, and SOAPAction is the namespace
    // followed by the operation name ("/" between them unless the namespace ends with one).
    void initEndpoint(const std::string& endpoint, const std::string& targetNamespace);

    const std::string& endpoint() const;
    void setEndpoint(const std::string& endpoint);
    void setTimeouts(Timeouts timeouts);

    // Calls `operation`. `soapAction` replaces what the WSDL (or the rule above) gives.
    SoapResult call(const std::string& operation, const std::vector<SoapParameter>& parameters = {},
                    const std::string* soapAction = nullptr) const;

    // The request envelope `call` would send, for tests and diagnostics.
    std::string envelope(const std::string& operation, const std::vector<SoapParameter>& parameters = {}) const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace http
