// The QR image from the security service, over a stand-in of the service on 127.0.0.1.

#include <httplib.h>

#include <chrono>
#include <mutex>
#include <thread>

#include "platform/config/config.h"
#include "platform/xml/document.h"
#include "tests/cfdi/model/model_fixture.h"

namespace modeltest {
namespace {

using namespace cfdi::model;

// The security service: its description and the one operation, which answers the image of
// whatever text it is given (here: the text itself, so the test can see what arrived).
class SecurityService {
public:
    SecurityService() {
        server_.Get("/SecurityService.svc", [this](const httplib::Request& request, httplib::Response& response) {
            if (!request.has_param("wsdl")) {
                response.status = 404;
                return;
            }
            response.set_content(wsdl(), "text/xml; charset=utf-8");
        });
        server_.Post("/SecurityService.svc", [this](const httplib::Request& request, httplib::Response& response) {
            std::lock_guard lock(mutex_);
            const xml::Document envelope = xml::Document::parse(request.body);
            const std::string text = envelope.documentElement().text();
            requests_.push_back(text);
            if (fail_) {
                response.status = 500;
                response.set_content(
                    R"(<s:Envelope xmlns:s="http://schemas.xmlsoap.org/soap/envelope/"><s:Body><s:Fault>)"
                    R"(<faultcode>s:Server</faultcode><faultstring>Servicio no disponible</faultstring>)"
                    R"(</s:Fault></s:Body></s:Envelope>)",
                    "text/xml; charset=utf-8");
                return;
            }
            httplib::Response& r = response;
            xml::Document answer = xml::Document::parse(
                R"(<s:Envelope xmlns:s="http://schemas.xmlsoap.org/soap/envelope/"><s:Body>)"
                R"(<ConvertStringtoQrCodeResponse xmlns="urn:test:security"><ConvertStringtoQrCodeResult/>)"
                R"(</ConvertStringtoQrCodeResponse></s:Body></s:Envelope>)");
            answer.documentElement().firstChild().firstChild().firstChild().setText("PNG:" + text);
            r.set_content(answer.documentElement().xml(), "text/xml; charset=utf-8");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~SecurityService() {
        server_.stop();
        thread_.join();
    }

    std::string address() const { return "http://127.0.0.1:" + std::to_string(port_); }
    std::vector<std::string> requests() {
        std::lock_guard lock(mutex_);
        return requests_;
    }
    void setFailing(bool fail) {
        std::lock_guard lock(mutex_);
        fail_ = fail;
    }

private:
    std::string wsdl() const {
        return R"(<?xml version="1.0" encoding="utf-8"?>
<wsdl:definitions targetNamespace="urn:test:security" xmlns:wsdl="http://schemas.xmlsoap.org/wsdl/"
    xmlns:soap="http://schemas.xmlsoap.org/wsdl/soap/" xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:tns="urn:test:security">
  <wsdl:types>
    <xs:schema elementFormDefault="qualified" targetNamespace="urn:test:security">
      <xs:element name="ConvertStringtoQrCode"><xs:complexType><xs:sequence>
        <xs:element minOccurs="0" name="texto" type="xs:string"/>
      </xs:sequence></xs:complexType></xs:element>
    </xs:schema>
  </wsdl:types>
  <wsdl:message name="In"><wsdl:part name="parameters" element="tns:ConvertStringtoQrCode"/></wsdl:message>
  <wsdl:portType name="ISecurity"><wsdl:operation name="ConvertStringtoQrCode"><wsdl:input message="tns:In"/></wsdl:operation></wsdl:portType>
  <wsdl:binding name="Basic" type="tns:ISecurity">
    <soap:binding transport="http://schemas.xmlsoap.org/soap/http"/>
    <wsdl:operation name="ConvertStringtoQrCode"><soap:operation soapAction="urn:test:security/ConvertStringtoQrCode" style="document"/>
      <wsdl:input><soap:body use="literal"/></wsdl:input></wsdl:operation>
  </wsdl:binding>
  <wsdl:service name="SecurityService"><wsdl:port name="Basic" binding="tns:Basic">
    <soap:address location=")" + address() + R"(/SecurityService.svc"/></wsdl:port></wsdl:service>
</wsdl:definitions>)";
    }

    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    std::mutex mutex_;
    std::vector<std::string> requests_;
    bool fail_ = false;
};

class QrCodeTest : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        config::set("Sellaro", "ToolsServiceAddress", service.address() + "/");
    }
    void TearDown() override {
        config::clearSet();
        ModelTest::TearDown();
    }
    std::shared_ptr<Document> stamped() {
        auto d = newDocument("ID" + std::to_string(++made_));
        d->RFCEmisor = "AAA010101AAA";
        d->RFCReceptor = "BBB020202BB2";
        d->TotalesTotal = 1234.5;
        d->RespuestaCFDIFolioFiscal = "6F3E0A2B-1C4D-4E5F-8A9B-0C1D2E3F4A5B";
        return d;
    }

    SecurityService service;

private:
    int made_ = 0;
};

TEST_F(QrCodeTest, AsksTheServiceForTheImageOfTheQrText) {
    auto d = stamped();
    const std::string text = "?re=AAA010101AAA&rr=BBB020202BB2&tt=0000001234.500000&id=6F3E0A2B-1C4D-4E5F-8A9B-0C1D2E3F4A5B";
    EXPECT_EQ(call(d, "GetQRCode"), automation::Variant("PNG:" + text));
    EXPECT_EQ(service.requests(), std::vector<std::string>{text});
    EXPECT_TRUE(messages().empty());

    // Without a fiscal folio yet the service is asked all the same.
    d->RespuestaCFDIFolioFiscal = "";
    EXPECT_EQ(d->getQrCode(), "PNG:?re=AAA010101AAA&rr=BBB020202BB2&tt=0000001234.500000&id=");
}

TEST_F(QrCodeTest, TaxIdsAreWrittenAsTheXmlWritesThem) {
    auto d = stamped();
    d->RFCEmisor = "E&Ñ010101AA1";
    d->RFCReceptor = "A<B'\"C>";
    EXPECT_EQ(d->qrText(), "?re=E&amp;Ñ010101AA1&rr=A&lt;B&apos;&quot;C&gt;&tt=0000001234.500000"
                           "&id=6F3E0A2B-1C4D-4E5F-8A9B-0C1D2E3F4A5B");
}

TEST_F(QrCodeTest, FailuresAreShownAndGiveNoImage) {
    service.setFailing(true);
    auto d = stamped();
    EXPECT_EQ(d->getQrCode(), "");
    config::set("Sellaro", "ToolsServiceAddress", "http://127.0.0.1:1");
    EXPECT_EQ(d->getQrCode(), "");
    auto shown = messages();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, "Servicio no disponible");
    for (const auto& m : shown) {
        EXPECT_EQ(m.title, "Error al generar el código bidimensional");
        EXPECT_EQ(m.icon, ui::Icon::Information);
        EXPECT_FALSE(m.text.empty());
    }
}

}  // namespace
}  // namespace modeltest
