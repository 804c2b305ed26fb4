/*
 * Runs a local HTTPS server that stands in for the maker's services and records every request its
 * handlers receive. The constructor trusts the server's certificate for outgoing HTTP, registers
 * the plain-text form pages, serves a WSDL on GET and a SOAP answer on POST for each of the two
 * SOAP services, and then starts the server. The destructor stops the server and clears the
 * trusted bundle. Tests set answers per page with answer and pdfAnswer, and read the recorded
 * requests with calls and callsTo. One mutex guards answers, pdf and calls, because the handlers
 * run on the server's threads while the test reads and writes them.
 */
#include "tests/cfdi/run/service_standin.h"

#include "platform/http/request.h"
#include "tools/standins/server/loopback_server.h"

namespace runtest {

namespace {

// One document/literal operation with a sequence of text parameters, in its own description.
std::string wsdl(const std::string& base, const std::string& path, const std::string& operation,
                 const std::vector<std::string>& parameters) {
    // Each parameter becomes an optional xs:string element in the request sequence. The soapAction
    // is urn:test:maker/ followed by the operation name, and the port address is base plus path,
    // so callers are sent back to this server.
    std::string elements;
    for (const auto& p : parameters) elements += "<xs:element minOccurs=\"0\" name=\"" + p + "\" type=\"xs:string\"/>";
    return R"(<?xml version="1.0" encoding="utf-8"?>
<wsdl:definitions name="S" targetNamespace="urn:test:maker" xmlns:wsdl="http://schemas.xmlsoap.org/wsdl/"
    xmlns:soap="http://schemas.xmlsoap.org/wsdl/soap/" xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:tns="urn:test:maker">
  <wsdl:types><xs:schema elementFormDefault="qualified" targetNamespace="urn:test:maker">
    <xs:element name=")" + operation + R"("><xs:complexType><xs:sequence>)" + elements + R"(</xs:sequence></xs:complexType></xs:element>
  </xs:schema></wsdl:types>
  <wsdl:message name="In"><wsdl:part name="parameters" element="tns:)" + operation + R"("/></wsdl:message>
  <wsdl:portType name="P"><wsdl:operation name=")" + operation + R"("><wsdl:input message="tns:In"/></wsdl:operation></wsdl:portType>
  <wsdl:binding name="B" type="tns:P"><soap:binding transport="http://schemas.xmlsoap.org/soap/http"/>
    <wsdl:operation name=")" + operation + R"("><soap:operation soapAction="urn:test:maker/)" + operation + R"(" style="document"/>
      <wsdl:input><soap:body use="literal"/></wsdl:input></wsdl:operation></wsdl:binding>
  <wsdl:service name="S"><wsdl:port name="B" binding="tns:B"><soap:address location=")" + base + path + R"("/></wsdl:port></wsdl:service>
</wsdl:definitions>)";
}

// Wraps the result inside <operation>Result and <operation>Response in the urn:test:maker
// namespace. The result is pasted in as it is, without escaping.
std::string soapAnswer(const std::string& operation, const std::string& result) {
    return R"(<?xml version="1.0" encoding="utf-8"?><s:Envelope xmlns:s="http://schemas.xmlsoap.org/soap/envelope/"><s:Body><)" +
           operation + R"(Response xmlns="urn:test:maker"><)" + operation + "Result>" + result + "</" + operation +
           "Result></" + operation + "Response></s:Body></s:Envelope>";
}

// The server and the CA bundle both use this one path, so the client trusts exactly the
// certificate the server presents.
std::string certificate() { return std::string(ADDIN_SOURCE_DIR) + "/tests/platform/http/fixtures/loopback_cert.pem"; }

}  // namespace

struct ServiceStandin::Impl {
    // The certificate and its key come from the HTTP test fixtures.
    standins::LoopbackServer server{certificate(),
                                    std::string(ADDIN_SOURCE_DIR) + "/tests/platform/http/fixtures/loopback_key.pem"};
    // The mutex is mutable so that the const calls() can lock it.
    mutable std::mutex mutex;
    std::map<std::string, std::string> answers;
    std::string pdf;
    std::vector<Call> calls;

    // The query is kept as sent, after the '?' and still percent-encoded, alongside the decoded
    // params. The Call is built outside the lock, and the lock is taken only for the push.
    void record(const httplib::Request& request) {
        Call call{request.path, {}, {}, request.body};
        if (const auto q = request.target.find('?'); q != std::string::npos) call.rawQuery = request.target.substr(q + 1);
        for (const auto& [k, v] : request.params) call.params[k] = v;
        std::lock_guard lock(mutex);
        calls.push_back(std::move(call));
    }
};

ServiceStandin::ServiceStandin() : impl_(std::make_unique<Impl>()) {
    Impl& s = *impl_;
    // The certificate is trusted before the server starts, so the code under test can reach the
    // server over HTTPS as soon as it is up.
    http::setCaBundle(certificate());
    httplib::Server& routes = s.server.routes();
    // The five form pages, the primary .aspx ones and the fallback .asp ones, share one handler.
    // It records the request and then answers with the text set for that path, or "1" when none
    // was set.
    for (const char* page : {"/SetDocumentStatus.aspx", "/GetDocumentCFDID.aspx", "/CFDResponseMessage.aspx",
                             "/fallback/cfd/SetDocumentStatus.asp", "/fallback/cfd/GetDocumentCFDID.asp"}) {
        // The handlers capture s by reference, so the Impl must stay alive while the server can
        // still call them.
        s.server.postForm(page, [&s](const httplib::Request& request, httplib::Response& response) {
            s.record(request);
            std::lock_guard lock(s.mutex);
            const auto found = s.answers.find(request.path);
            response.set_content(found == s.answers.end() ? "1" : found->second, "text/plain");
        });
    }
    // A GET returns the service description, whose address points back at this server's own URL.
    routes.Get("/ElectronicInvoicingService.svc", [&s](const httplib::Request&, httplib::Response& response) {
        response.set_content(wsdl(s.server.address(), "/ElectronicInvoicingService.svc",
                                  "SetDocumentFormats", {"documentCFDID", "html", "xml", "pdf"}),
                             "text/xml; charset=utf-8");
    });
    // SetDocumentFormats always answers "true", whatever the request carried.
    routes.Post("/ElectronicInvoicingService.svc", [&s](const httplib::Request& request, httplib::Response& response) {
        s.record(request);
        response.set_content(soapAnswer("SetDocumentFormats", "true"), "text/xml; charset=utf-8");
    });
    routes.Get("/DocumentService.svc", [&s](const httplib::Request&, httplib::Response& response) {
        response.set_content(wsdl(s.server.address(), "/DocumentService.svc",
                                  "ConvertHtmlToPdf", {"html"}),
                             "text/xml; charset=utf-8");
    });
    // ConvertHtmlToPdf answers with the current pdf text, which stays empty until pdfAnswer sets
    // it.
    routes.Post("/DocumentService.svc", [&s](const httplib::Request& request, httplib::Response& response) {
        s.record(request);
        std::lock_guard lock(s.mutex);
        response.set_content(soapAnswer("ConvertHtmlToPdf", s.pdf), "text/xml; charset=utf-8");
    });
    s.server.start();
}

// The server is stopped first, so no handler touches the Impl once the Impl is destroyed after
// this body.
ServiceStandin::~ServiceStandin() {
    impl_->server.stop();
    http::setCaBundle({});
}

std::string ServiceStandin::address() const { return impl_->server.address(); }

void ServiceStandin::answer(const std::string& path, std::string text) {
    std::lock_guard lock(impl_->mutex);
    impl_->answers[path] = std::move(text);
}

void ServiceStandin::pdfAnswer(std::string base64) {
    std::lock_guard lock(impl_->mutex);
    impl_->pdf = std::move(base64);
}

// Returns a copy taken under the lock, so callers can iterate over it while the server goes on
// recording.
std::vector<Call> ServiceStandin::calls() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->calls;
}

// Filters a snapshot from calls(), which takes the lock itself, so none is needed here.
std::vector<Call> ServiceStandin::callsTo(const std::string& path) const {
    std::vector<Call> out;
    for (auto& c : calls())
        if (c.path == path) out.push_back(c);
    return out;
}

}  // namespace runtest
