#include "tests/cfdi/run/service_standin.h"

#include <httplib.h>

#include <chrono>
#include <thread>

namespace runtest {

namespace {

// One document/literal operation with a sequence of text parameters, in its own description.
std::string wsdl(const std::string& base, const std::string& path, const std::string& operation,
                 const std::vector<std::string>& parameters) {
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

std::string soapAnswer(const std::string& operation, const std::string& result) {
    return R"(<?xml version="1.0" encoding="utf-8"?><s:Envelope xmlns:s="http://schemas.xmlsoap.org/soap/envelope/"><s:Body><)" +
           operation + R"(Response xmlns="urn:test:maker"><)" + operation + "Result>" + result + "</" + operation +
           "Result></" + operation + "Response></s:Body></s:Envelope>";
}

}  // namespace

struct ServiceStandin::Impl {
    httplib::Server server;
    std::thread thread;
    int port = 0;
    mutable std::mutex mutex;
    std::map<std::string, std::string> answers;
    std::string pdf;
    std::vector<Call> calls;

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
    for (const char* page : {"/SetDocumentStatus.aspx", "/GetDocumentCFDID.aspx", "/CFDResponseMessage.aspx",
                             "/fallback/cfd/SetDocumentStatus.asp", "/fallback/cfd/GetDocumentCFDID.asp"}) {
        s.server.Post(page, [&s](const httplib::Request& request, httplib::Response& response) {
            s.record(request);
            std::lock_guard lock(s.mutex);
            const auto found = s.answers.find(request.path);
            response.set_content(found == s.answers.end() ? "1" : found->second, "text/plain");
        });
    }
    s.server.Get("/ElectronicInvoicingService.svc", [&s](const httplib::Request&, httplib::Response& response) {
        response.set_content(wsdl("http://127.0.0.1:" + std::to_string(s.port), "/ElectronicInvoicingService.svc",
                                  "SetDocumentFormats", {"documentCFDID", "html", "xml", "pdf"}),
                             "text/xml; charset=utf-8");
    });
    s.server.Post("/ElectronicInvoicingService.svc", [&s](const httplib::Request& request, httplib::Response& response) {
        s.record(request);
        response.set_content(soapAnswer("SetDocumentFormats", "true"), "text/xml; charset=utf-8");
    });
    s.server.Get("/DocumentService.svc", [&s](const httplib::Request&, httplib::Response& response) {
        response.set_content(wsdl("http://127.0.0.1:" + std::to_string(s.port), "/DocumentService.svc",
                                  "ConvertHtmlToPdf", {"html"}),
                             "text/xml; charset=utf-8");
    });
    s.server.Post("/DocumentService.svc", [&s](const httplib::Request& request, httplib::Response& response) {
        s.record(request);
        std::lock_guard lock(s.mutex);
        response.set_content(soapAnswer("ConvertHtmlToPdf", s.pdf), "text/xml; charset=utf-8");
    });
    s.port = s.server.bind_to_any_port("127.0.0.1");
    s.thread = std::thread([&s] { s.server.listen_after_bind(); });
    while (!s.server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

ServiceStandin::~ServiceStandin() {
    impl_->server.stop();
    impl_->thread.join();
}

std::string ServiceStandin::address() const { return "http://127.0.0.1:" + std::to_string(impl_->port); }

void ServiceStandin::answer(const std::string& path, std::string text) {
    std::lock_guard lock(impl_->mutex);
    impl_->answers[path] = std::move(text);
}

void ServiceStandin::pdfAnswer(std::string base64) {
    std::lock_guard lock(impl_->mutex);
    impl_->pdf = std::move(base64);
}

std::vector<Call> ServiceStandin::calls() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->calls;
}

std::vector<Call> ServiceStandin::callsTo(const std::string& path) const {
    std::vector<Call> out;
    for (auto& c : calls())
        if (c.path == path) out.push_back(c);
    return out;
}

}  // namespace runtest
