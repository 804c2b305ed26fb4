#include "tests/operations/standin/central_services.h"

#include <httplib.h>

#include <chrono>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace opstest {

namespace {

std::string escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            default: out += c;
        }
    }
    return out;
}

std::string ratesWsdl(const std::string& address) {
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<wsdl:definitions targetNamespace="http://ws.dgie.standin" xmlns:impl="http://ws.dgie.standin"
    xmlns:wsdl="http://schemas.xmlsoap.org/wsdl/" xmlns:wsdlsoap="http://schemas.xmlsoap.org/wsdl/soap/"
    xmlns:xsd="http://www.w3.org/2001/XMLSchema">
  <wsdl:message name="tiposDeCambioBanxicoRequest"/>
  <wsdl:message name="tiposDeCambioBanxicoResponse">
    <wsdl:part name="tiposDeCambioBanxicoReturn" type="xsd:string"/>
  </wsdl:message>
  <wsdl:portType name="DgieWS">
    <wsdl:operation name="tiposDeCambioBanxico">
      <wsdl:input message="impl:tiposDeCambioBanxicoRequest" name="tiposDeCambioBanxicoRequest"/>
      <wsdl:output message="impl:tiposDeCambioBanxicoResponse" name="tiposDeCambioBanxicoResponse"/>
    </wsdl:operation>
  </wsdl:portType>
  <wsdl:binding name="DgieWSSoapBinding" type="impl:DgieWS">
    <wsdlsoap:binding style="rpc" transport="http://schemas.xmlsoap.org/soap/http"/>
    <wsdl:operation name="tiposDeCambioBanxico"><wsdlsoap:operation soapAction=""/>
      <wsdl:input><wsdlsoap:body encodingStyle="http://schemas.xmlsoap.org/soap/encoding/" namespace="http://ws.dgie.standin" use="encoded"/></wsdl:input>
      <wsdl:output><wsdlsoap:body encodingStyle="http://schemas.xmlsoap.org/soap/encoding/" namespace="http://ws.dgie.standin" use="encoded"/></wsdl:output>
    </wsdl:operation>
  </wsdl:binding>
  <wsdl:service name="DgieWSService">
    <wsdl:port binding="impl:DgieWSSoapBinding" name="DgieWS"><wsdlsoap:address location=")" +
           address + R"(/DgieWSWeb/DgieWS"/></wsdl:port>
  </wsdl:service>
</wsdl:definitions>)";
}

std::string ratesEnvelope(const std::string& answer) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><soapenv:Envelope"
           " xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\""
           " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><soapenv:Body>"
           "<ns1:tiposDeCambioBanxicoResponse soapenv:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\""
           " xmlns:ns1=\"http://ws.dgie.standin\"><tiposDeCambioBanxicoReturn xsi:type=\"xsd:string\">" +
           escaped(answer) + "</tiposDeCambioBanxicoReturn></ns1:tiposDeCambioBanxicoResponse></soapenv:Body></soapenv:Envelope>";
}

std::string queryOf(const std::string& target) {
    const auto mark = target.find('?');
    return mark == std::string::npos ? std::string() : target.substr(mark + 1);
}

}  // namespace

struct CentralServices::Impl {
    httplib::Server server;
    std::thread thread;
    int port = 0;
    mutable std::mutex mutex;
    std::string ratesAnswer = sampleRatesAnswer();
    std::string ratesBody;
    int rateCalls = 0;
    std::deque<std::pair<std::string, int>> catalogAnswers;
    int nextId = 1;
    std::vector<CatalogRequest> requests;

    std::string address() const { return "http://127.0.0.1:" + std::to_string(port); }
};

CentralServices::CentralServices() : impl_(std::make_unique<Impl>()) {
    Impl& impl = *impl_;
    impl.server.Get("/DgieWSWeb/DgieWS", [&impl](const httplib::Request& request, httplib::Response& response) {
        if (request.has_param("WSDL")) response.set_content(ratesWsdl(impl.address()), "text/xml");
        else response.status = 404;
    });
    impl.server.Post("/DgieWSWeb/DgieWS", [&impl](const httplib::Request&, httplib::Response& response) {
        std::lock_guard lock(impl.mutex);
        ++impl.rateCalls;
        response.set_content(impl.ratesBody.empty() ? ratesEnvelope(impl.ratesAnswer) : impl.ratesBody,
                             "text/xml; charset=utf-8");
    });
    impl.server.Post(R"((/.*)?/AddEditDocument\.asp)", [&impl](const httplib::Request& request, httplib::Response& response) {
        std::lock_guard lock(impl.mutex);
        impl.requests.push_back({request.method, request.path, queryOf(request.target),
                                 request.get_header_value("Content-Type"), request.body});
        std::pair<std::string, int> answer;
        if (!impl.catalogAnswers.empty()) {
            answer = impl.catalogAnswers.front();
            impl.catalogAnswers.pop_front();
        } else {
            answer = {std::to_string(impl.nextId++), 200};
        }
        response.status = answer.second;
        response.set_content(answer.first, "text/plain; charset=utf-8");
    });
}

CentralServices::~CentralServices() { stop(); }

int CentralServices::start(int port) {
    impl_->port = port == 0 ? impl_->server.bind_to_any_port("127.0.0.1")
                            : (impl_->server.bind_to_port("127.0.0.1", port) ? port : -1);
    if (impl_->port <= 0) throw std::runtime_error("cannot listen on 127.0.0.1:" + std::to_string(port));
    // Connections made before the loop runs wait in the listening socket's queue. A stop that
    // came before the loop had started would be missed, so start returns once it runs.
    impl_->thread = std::thread([this] { impl_->server.listen_after_bind(); });
    for (int waited = 0; !impl_->server.is_running(); ++waited) {
        if (waited == 5000) {
            impl_->server.stop();
            impl_->thread.join();
            throw std::runtime_error("the server on 127.0.0.1:" + std::to_string(impl_->port) + " did not start");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return impl_->port;
}

void CentralServices::stop() {
    if (!impl_->thread.joinable()) return;
    impl_->server.stop();
    impl_->thread.join();
}

std::string CentralServices::host() const { return "127.0.0.1:" + std::to_string(impl_->port); }
std::string CentralServices::address() const { return impl_->address(); }

void CentralServices::setRatesAnswer(std::string text) {
    std::lock_guard lock(impl_->mutex);
    impl_->ratesAnswer = std::move(text);
}

void CentralServices::setRatesBody(std::string body) {
    std::lock_guard lock(impl_->mutex);
    impl_->ratesBody = std::move(body);
}

std::string CentralServices::sampleRatesAnswer() {
    return "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<CompactData><bm:DataSet>\n"
           "  <bm:Series TITULO=\"Tipo de cambio euro\" IDSERIE=\"SF46410\" FREQ=\"Dia\">\n"
           "    <bm:Obs TIME_PERIOD=\"2026-12-11\" OBS_VALUE=\"20.1234\"/>\n  </bm:Series>\n"
           "  <bm:Series TITULO=\"Tipo de cambio dolar\" IDSERIE=\"SF60653\" FREQ=\"Dia\">\n"
           "    <bm:Obs TIME_PERIOD=\"2026-12-11\" OBS_VALUE = \"17.4572\"/>\n  </bm:Series>\n"
           "</bm:DataSet></CompactData>";
}

void CentralServices::queueCatalogAnswer(std::string text, int status) {
    std::lock_guard lock(impl_->mutex);
    impl_->catalogAnswers.emplace_back(std::move(text), status);
}

void CentralServices::setNextCatalogId(int nextId) {
    std::lock_guard lock(impl_->mutex);
    impl_->nextId = nextId;
}

std::vector<CentralServices::CatalogRequest> CentralServices::catalogRequests() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->requests;
}

int CentralServices::rateCalls() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->rateCalls;
}

}  // namespace opstest
