#include "tests/platform/http/test_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "platform/xml/document.h"

namespace http_test {

namespace {

bool sameText(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

const char* const SoapEnvelope = "http://schemas.xmlsoap.org/soap/envelope/";

// The document/literal service, described with its types in a separate schema document.
std::string toolsWsdl(int port) {
    std::string base = "http://127.0.0.1:" + std::to_string(port);
    std::string text = R"(<?xml version="1.0" encoding="utf-8"?>
<wsdl:definitions name="ToolsService" targetNamespace="urn:test:tools" xmlns:wsdl="http://schemas.xmlsoap.org/wsdl/"
    xmlns:soap="http://schemas.xmlsoap.org/wsdl/soap/" xmlns:xsd="http://www.w3.org/2001/XMLSchema" xmlns:tns="urn:test:tools">
  <wsdl:types>
    <xsd:schema targetNamespace="urn:test:tools/Imports">
      <xsd:import schemaLocation="Service.svc?xsd=xsd0" namespace="urn:test:tools"/>
    </xsd:schema>
  </wsdl:types>
  <wsdl:message name="ITools_Echo_InputMessage"><wsdl:part name="parameters" element="tns:Echo"/></wsdl:message>
  <wsdl:message name="ITools_EchoXml_InputMessage"><wsdl:part name="parameters" element="tns:EchoXml"/></wsdl:message>
  <wsdl:message name="ITools_Fail_InputMessage"><wsdl:part name="parameters" element="tns:Fail"/></wsdl:message>
  <wsdl:portType name="ITools">
    <wsdl:operation name="Echo"><wsdl:input message="tns:ITools_Echo_InputMessage"/></wsdl:operation>
    <wsdl:operation name="EchoXml"><wsdl:input message="tns:ITools_EchoXml_InputMessage"/></wsdl:operation>
    <wsdl:operation name="Fail"><wsdl:input message="tns:ITools_Fail_InputMessage"/></wsdl:operation>
  </wsdl:portType>
  <wsdl:binding name="BasicHttpBinding_ITools" type="tns:ITools">
    <soap:binding transport="http://schemas.xmlsoap.org/soap/http"/>
    <wsdl:operation name="Echo"><soap:operation soapAction="urn:test:tools/ITools/Echo" style="document"/>
      <wsdl:input><soap:body use="literal"/></wsdl:input></wsdl:operation>
    <wsdl:operation name="EchoXml"><soap:operation soapAction="urn:test:tools/ITools/EchoXml" style="document"/>
      <wsdl:input><soap:body use="literal"/></wsdl:input></wsdl:operation>
    <wsdl:operation name="Fail"><soap:operation soapAction="urn:test:tools/ITools/Fail" style="document"/>
      <wsdl:input><soap:body use="literal"/></wsdl:input></wsdl:operation>
  </wsdl:binding>
  <wsdl:service name="ToolsService">
    <wsdl:port name="BasicHttpBinding_ITools" binding="tns:BasicHttpBinding_ITools">
      <soap:address location="BASE/Service.svc/basic"/>
    </wsdl:port>
  </wsdl:service>
</wsdl:definitions>)";
    text.replace(text.find("BASE"), 4, base);
    return text;
}

const char* const ToolsSchema = R"(<?xml version="1.0" encoding="utf-8"?>
<xs:schema elementFormDefault="qualified" targetNamespace="urn:test:tools" xmlns:xs="http://www.w3.org/2001/XMLSchema"
    xmlns:tns="urn:test:tools">
  <xs:element name="Echo"><xs:complexType><xs:sequence>
    <xs:element minOccurs="0" name="texto" type="xs:string"/><xs:element name="veces" type="xs:int"/>
  </xs:sequence></xs:complexType></xs:element>
  <xs:element name="EchoXml" type="tns:EchoXmlRequest"/>
  <xs:complexType name="EchoXmlRequest"><xs:sequence><xs:element name="documento" type="xs:anyType"/></xs:sequence></xs:complexType>
  <xs:element name="Fail"><xs:complexType><xs:sequence/></xs:complexType></xs:element>
</xs:schema>)";

// The rpc/encoded service in the manner of older toolkits.
std::string ratesWsdl(int port) {
    std::string text = R"(<?xml version="1.0" encoding="UTF-8"?>
<wsdl:definitions targetNamespace="urn:test:rates" xmlns:impl="urn:test:rates" xmlns:wsdl="http://schemas.xmlsoap.org/wsdl/"
    xmlns:wsdlsoap="http://schemas.xmlsoap.org/wsdl/soap/" xmlns:xsd="http://www.w3.org/2001/XMLSchema">
  <wsdl:message name="currentRatesRequest"/>
  <wsdl:message name="convertRequest">
    <wsdl:part name="amount" type="xsd:double"/><wsdl:part name="currency" type="xsd:string"/>
  </wsdl:message>
  <wsdl:portType name="Rates">
    <wsdl:operation name="currentRates"><wsdl:input message="impl:currentRatesRequest" name="currentRatesRequest"/></wsdl:operation>
    <wsdl:operation name="convert" parameterOrder="amount currency"><wsdl:input message="impl:convertRequest"/></wsdl:operation>
  </wsdl:portType>
  <wsdl:binding name="RatesSoapBinding" type="impl:Rates">
    <wsdlsoap:binding style="rpc" transport="http://schemas.xmlsoap.org/soap/http"/>
    <wsdl:operation name="currentRates"><wsdlsoap:operation soapAction=""/>
      <wsdl:input><wsdlsoap:body encodingStyle="http://schemas.xmlsoap.org/soap/encoding/" namespace="http://rates.test" use="encoded"/></wsdl:input>
    </wsdl:operation>
    <wsdl:operation name="convert"><wsdlsoap:operation soapAction=""/>
      <wsdl:input><wsdlsoap:body encodingStyle="http://schemas.xmlsoap.org/soap/encoding/" namespace="http://rates.test" use="encoded"/></wsdl:input>
    </wsdl:operation>
  </wsdl:binding>
  <wsdl:service name="RatesService">
    <wsdl:port binding="impl:RatesSoapBinding" name="Rates"><wsdlsoap:address location="BASE/RatesWeb/Rates"/></wsdl:port>
  </wsdl:service>
</wsdl:definitions>)";
    text.replace(text.find("BASE"), 4, "http://127.0.0.1:" + std::to_string(port));
    return text;
}

// An answer envelope holding `answer` (element name, namespace) with text results.
std::string answerEnvelope(const std::string& answer, const std::string& ns,
                           const std::vector<std::pair<std::string, std::string>>& results) {
    xml::Document doc;
    xml::Node envelope = doc.appendChild(doc.createElementNS(SoapEnvelope, "s:Envelope"));
    xml::Node body = envelope.appendChild(doc.createElementNS(SoapEnvelope, "s:Body"));
    xml::Node element = body.appendChild(doc.createElementNS(ns, answer));
    for (const auto& [name, value] : results) element.appendChild(doc.createElementNS(ns, name)).setText(value);
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>" + envelope.xml();
}

std::string faultEnvelope(const std::string& code, const std::string& text) {
    return "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body><s:Fault><faultcode>" + code +
           "</faultcode><faultstring xml:lang=\"es-MX\">" + text + "</faultstring></s:Fault></s:Body></s:Envelope>";
}

class Server {
public:
    Server() {
        addRoutes();
        port_ = server_.bind_to_any_port("127.0.0.1");
        if (port_ <= 0) throw std::runtime_error("the test server cannot listen on 127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }

    ~Server() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        server_.stop();
        if (thread_.joinable()) thread_.join();
    }

    int port() const { return port_; }

    Recorded last() const {
        std::lock_guard lock(mutex_);
        return last_;
    }

private:
    void record(const httplib::Request& request) {
        Recorded r;
        r.method = request.method;
        r.path = request.path;
        r.body = request.body;
        for (const auto& [name, value] : request.headers) r.headers.emplace_back(name, value);
        for (const auto& [name, value] : request.params) r.params.emplace_back(name, value);
        std::lock_guard lock(mutex_);
        last_ = std::move(r);
    }

    void addRoutes() {
        auto echo = [this](const httplib::Request& request, httplib::Response& response) {
            record(request);
            response.set_header("X-Echo", "yes");
            response.set_content(request.body, "text/plain; charset=utf-8");
        };
        server_.Post("/echo", echo);
        server_.Get("/echo", echo);
        server_.Put("/echo", echo);
        server_.Post("/status/500", [this](const httplib::Request& request, httplib::Response& response) {
            record(request);
            response.status = 500;
            response.set_content("boom", "text/plain");
        });
        server_.Post("/slow", [this](const httplib::Request& request, httplib::Response& response) {
            std::unique_lock lock(mutex_);
            wake_.wait_for(lock, std::chrono::seconds(5), [this] { return stopping_; });
            response.set_content("late", "text/plain");
        });
        server_.Get("/latin1", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("Ni\xF1o", "text/plain; charset=ISO-8859-1");
        });
        server_.Post("/redirect", [](const httplib::Request&, httplib::Response& response) { response.set_redirect("/echo"); });
        server_.Post("/NotFound", [](const httplib::Request&, httplib::Response& response) {
            response.status = 404;
            response.set_content("<html><body>Not here</body></html>", "text/html");
        });
        server_.Post("/account/GetBusinessEntityInfo.aspx", [this](const httplib::Request& request, httplib::Response& response) {
            record(request);
            response.set_content("Requestor=" + request.get_param_value("BusinessEntityID") + "|PAC=2|", "text/plain");
        });

        server_.Get("/Service.svc", [this](const httplib::Request& request, httplib::Response& response) {
            if (request.has_param("wsdl")) response.set_content(toolsWsdl(port_), "text/xml; charset=utf-8");
            else if (request.get_param_value("xsd") == "xsd0") response.set_content(ToolsSchema, "text/xml; charset=utf-8");
            else response.status = 404;
        });
        server_.Post("/Service.svc/basic", [this](const httplib::Request& request, httplib::Response& response) {
            record(request);
            tools(request, response);
        });
        server_.Get("/RatesWeb/Rates", [this](const httplib::Request& request, httplib::Response& response) {
            if (request.has_param("WSDL")) response.set_content(ratesWsdl(port_), "text/xml");
            else response.status = 404;
        });
        server_.Post("/RatesWeb/Rates", [this](const httplib::Request& request, httplib::Response& response) {
            record(request);
            rates(request, response);
        });
    }

    // Answers by the request element's name; the SOAPAction is only recorded.
    static void tools(const httplib::Request& request, httplib::Response& response) {
        xml::Document doc;
        if (!doc.loadXML(request.body)) {
            response.status = 400;
            return;
        }
        doc.setSelectionLanguage(xml::SelectionLanguage::XPath);
        doc.addSelectionNamespace("s", SoapEnvelope);
        doc.addSelectionNamespace("t", "urn:test:tools");
        xml::Node call = doc.node().selectSingleNode("/s:Envelope/s:Body/*");
        std::string name = call ? call.localName() : "";
        if (name == "Echo") {
            xml::Node text = call.selectSingleNode("t:texto");
            xml::Node times = call.selectSingleNode("t:veces");
            response.set_content(answerEnvelope("EchoResponse", "urn:test:tools",
                                                {{"EchoResult", text ? text.text() : "(no texto)"},
                                                 {"Times", times ? times.text() : "(no veces)"}}),
                                 "text/xml; charset=utf-8");
        } else if (name == "EchoXml") {
            xml::Node document = call.selectSingleNode("t:documento");
            std::string inner;
            if (document)
                for (const xml::Node& child : document.childNodes()) inner += child.nodeName() + ";";
            response.set_content(answerEnvelope("EchoXmlResponse", "urn:test:tools", {{"EchoXmlResult", inner}}),
                                 "text/xml; charset=utf-8");
        } else {
            response.status = 500;
            response.set_content(faultEnvelope("s:Server", "Servicio no disponible: año"), "text/xml; charset=utf-8");
        }
    }

    static void rates(const httplib::Request& request, httplib::Response& response) {
        if (request.body.find("currentRates") != std::string::npos) {
            response.set_content(
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?><soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\""
                " xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
                "<soapenv:Body><ns1:currentRatesResponse soapenv:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\""
                " xmlns:ns1=\"http://rates.test\"><currentRatesReturn xsi:type=\"xsd:string\">&lt;Series IDSERIE=\"SF1\"&gt;"
                "&lt;Obs OBS_VALUE=\"17.4572\"/&gt;&lt;/Series&gt;</currentRatesReturn></ns1:currentRatesResponse>"
                "</soapenv:Body></soapenv:Envelope>",
                "text/xml; charset=utf-8");
        } else {
            response.set_content(
                "<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\"><soapenv:Body>"
                "<ns1:convertResponse xmlns:ns1=\"http://rates.test\"><convertReturn href=\"#id0\"/></ns1:convertResponse>"
                "<multiRef id=\"id0\" soapenc:root=\"0\" xmlns:soapenc=\"http://schemas.xmlsoap.org/soap/encoding/\">174.572</multiRef>"
                "</soapenv:Body></soapenv:Envelope>",
                "text/xml");
        }
    }

    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    Recorded last_;
};

Server& server() {
    static Server instance;
    return instance;
}

int boundSocket(int& port) {
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    if (s < 0 || ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        throw std::runtime_error("cannot bind a socket on 127.0.0.1");
    socklen_t length = sizeof address;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    return s;
}

}  // namespace

std::string Recorded::header(const std::string& name) const {
    for (const auto& [key, value] : headers)
        if (sameText(key, name)) return value;
    return {};
}

bool Recorded::hasHeader(const std::string& name) const {
    return std::any_of(headers.begin(), headers.end(), [&](const auto& h) { return sameText(h.first, name); });
}

std::string Recorded::param(const std::string& name) const {
    for (const auto& [key, value] : params)
        if (key == name) return value;
    return {};
}

TestServer& TestServer::instance() {
    static TestServer handle;
    return handle;
}

TestServer::TestServer() : port_(server().port()) {}

std::string TestServer::url(const std::string& pathAndQuery) const {
    return "http://127.0.0.1:" + std::to_string(port_) + pathAndQuery;
}

Recorded TestServer::last() const { return server().last(); }

int refusedPort() {
    int port = 0;
    int s = boundSocket(port);
    ::close(s);
    return port;
}

SilentListener::SilentListener() {
    socket_ = boundSocket(port_);
    ::listen(socket_, 1);
}

SilentListener::~SilentListener() { ::close(socket_); }

std::string fixture(const std::string& name) { return std::string(ADDIN_SOURCE_DIR) + "/tests/platform/http/fixtures/" + name; }

}  // namespace http_test
