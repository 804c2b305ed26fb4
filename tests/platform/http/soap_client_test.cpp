#include "platform/http/soap_client.h"

#include <gtest/gtest.h>

#include "platform/automation/error.h"
#include "platform/http/wsdl.h"
#include "tests/platform/http/test_server.h"

namespace {

using namespace http;
using http_test::TestServer;

std::string url(const std::string& path) { return TestServer::instance().url(path); }

// The error raised by `action`: description, source and number.
struct Raised {
    std::string description;
    std::string source;
    int number = 0;
};

template <class F>
Raised raisedBy(F action) {
    try {
        action();
    } catch (const automation::AutomationError& e) {
        return {e.description(), e.source(), e.number()};
    }
    return {"(nothing raised)", "", 0};
}

xml::Document requestSeen() {
    xml::Document doc = xml::Document::parse(TestServer::instance().last().body);
    doc.setSelectionLanguage(xml::SelectionLanguage::XPath);
    doc.addSelectionNamespace("s", "http://schemas.xmlsoap.org/soap/envelope/");
    doc.addSelectionNamespace("t", "urn:test:tools");
    doc.addSelectionNamespace("xsi", "http://www.w3.org/2001/XMLSchema-instance");
    return doc;
}

TEST(SoapClient, DescriptionGivesEndpointActionAndParameterNames) {
    SoapClient client;
    client.initFromWsdl(url("/Service.svc?wsdl"));
    EXPECT_EQ(client.endpoint(), url("/Service.svc/basic"));

    const std::string text = "Niño & <Cía> \"S.A.\"";
    SoapResult result = client.call("Echo", {SoapParameter::positional(text), SoapParameter::positional("2")});
    EXPECT_EQ(result.status(), 200);
    EXPECT_EQ(result.text(), text);
    ASSERT_EQ(result.results().size(), 2u);
    EXPECT_EQ(result.results()[1].localName(), "Times");
    EXPECT_EQ(result.results()[1].text(), "2");
    EXPECT_EQ(result.answer().localName(), "EchoResponse");
    EXPECT_EQ(result.resultDocument().documentElement().text(), text);

    http_test::Recorded seen = TestServer::instance().last();
    EXPECT_EQ(seen.header("SOAPAction"), "\"urn:test:tools/ITools/Echo\"");
    EXPECT_EQ(seen.header("Content-Type"), "text/xml; charset=utf-8");
    EXPECT_EQ(seen.body.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u);
    // Parameters are the schema's qualified elements, in the schema's order.
    xml::Document request = requestSeen();
    EXPECT_EQ(request.node().selectSingleNode("/s:Envelope/s:Body/t:Echo/t:texto").text(), text);
    EXPECT_EQ(request.node().selectSingleNode("/s:Envelope/s:Body/t:Echo/t:veces").text(), "2");
}

TEST(SoapClient, AnXmlFragmentParameterArrivesAsElements) {
    SoapClient client;
    client.initFromWsdl(url("/Service.svc?wsdl"));
    SoapResult result = client.call(
        "EchoXml", {SoapParameter::fragment("documento", "<cfdi:Comprobante xmlns:cfdi='urn:c' total='1'/><!-- note --><b>x</b>")});
    EXPECT_EQ(result.text(), "cfdi:Comprobante;#comment;b;");

    EXPECT_NE(raisedBy([&] { client.call("EchoXml", {SoapParameter::fragment("documento", "<open>")}); }).description.find("not well-formed"),
              std::string::npos);
}

TEST(SoapClient, AFaultRaisesItsFaultString) {
    SoapClient client;
    client.initFromWsdl(url("/Service.svc?wsdl"));
    Raised raised = raisedBy([&] { client.call("Fail"); });
    EXPECT_EQ(raised.description, "Servicio no disponible: año");
    EXPECT_EQ(raised.source, "s:Server");
    EXPECT_EQ(TestServer::instance().last().header("SOAPAction"), "\"urn:test:tools/ITools/Fail\"");
}

TEST(SoapClient, RpcEncodedServiceWithoutArgumentsAndWithReferences) {
    SoapClient client;
    client.initFromWsdl(url("/RatesWeb/Rates?WSDL"));
    EXPECT_EQ(client.endpoint(), url("/RatesWeb/Rates"));

    SoapResult rates = client.call("currentRates");
    EXPECT_EQ(rates.text(), "<Series IDSERIE=\"SF1\"><Obs OBS_VALUE=\"17.4572\"/></Series>");
    xml::Document request = requestSeen();
    request.addSelectionNamespace("r", "http://rates.test");
    xml::Node call = request.node().selectSingleNode("/s:Envelope/s:Body/r:currentRates");
    ASSERT_FALSE(call.isNull()) << TestServer::instance().last().body;
    EXPECT_EQ(call.getAttribute("soap:encodingStyle"), "http://schemas.xmlsoap.org/soap/encoding/");
    EXPECT_EQ(TestServer::instance().last().header("SOAPAction"), "\"\"");

    SoapResult converted = client.call("convert", {SoapParameter::positional("10"), SoapParameter::positional("USD")});
    EXPECT_EQ(converted.text(), "174.572");  // through href="#id0"
    request = requestSeen();
    request.addSelectionNamespace("r", "http://rates.test");
    xml::Node amount = request.node().selectSingleNode("/s:Envelope/s:Body/r:convert/amount");
    ASSERT_FALSE(amount.isNull()) << TestServer::instance().last().body;
    EXPECT_EQ(amount.text(), "10");
    EXPECT_EQ(amount.getAttribute("xsi:type"), "xsd:double");
    EXPECT_EQ(request.node().selectSingleNode("/s:Envelope/s:Body/r:convert/currency").getAttribute("xsi:type"), "xsd:string");
}

TEST(SoapClient, AnEndpointWithoutDescription) {
    SoapClient client;
    client.initEndpoint(url("/Service.svc/basic"), "urn:test:tools");
    SoapResult result = client.call("Echo", {SoapParameter::text("texto", "hola"), SoapParameter::text("veces", "1")});
    EXPECT_EQ(result.text(), "hola");
    EXPECT_EQ(TestServer::instance().last().header("SOAPAction"), "\"urn:test:tools/Echo\"");

    std::string action = "urn:custom";
    client.call("Echo", {SoapParameter::text("texto", "x")}, &action);
    EXPECT_EQ(TestServer::instance().last().header("SOAPAction"), "\"urn:custom\"");
    EXPECT_NE(raisedBy([&] { client.call("Echo", {SoapParameter::positional("no name")}); }).description.find("give the parameter's name"),
              std::string::npos);
}

TEST(SoapClient, FailuresRaiseWithTheirCause) {
    SoapClient client;
    EXPECT_NE(raisedBy([&] { client.call("Echo"); }).description.find("not been initialised"), std::string::npos);

    EXPECT_NE(raisedBy([&] { client.initFromWsdl(url("/Service.svc?nothing")); }).description.find("404"), std::string::npos);
    EXPECT_NE(raisedBy([&] { client.initFromWsdl(url("/Service.svc?xsd=xsd0")); }).description.find("not a service description"),
              std::string::npos);
    EXPECT_NE(raisedBy([&] { client.initFromWsdl(url("/Service.svc?wsdl"), "NoSuchService"); }).description.find("no SOAP 1.1 port"),
              std::string::npos);

    client.initFromWsdl(url("/Service.svc?wsdl"));
    EXPECT_NE(raisedBy([&] { client.call("Missing"); }).description.find("not in the service description"), std::string::npos);
    EXPECT_NE(raisedBy([&] {
                  client.call("Echo", {SoapParameter::positional("a"), SoapParameter::positional("b"), SoapParameter::positional("c")});
              }).description.find("parameter 3"),
              std::string::npos);

    client.setEndpoint(url("/NotFound"));
    EXPECT_NE(raisedBy([&] { client.call("Echo"); }).description.find("HTTP 404"), std::string::npos);

    client.setEndpoint("http://127.0.0.1:" + std::to_string(http_test::refusedPort()) + "/");
    EXPECT_EQ(raisedBy([&] { client.call("Echo"); }).number, static_cast<int>(0x80072EFDu));
}

TEST(SoapClient, RelativeAddressesInDescriptions) {
    const std::pair<std::pair<const char*, const char*>, const char*> cases[] = {
        {{"http://h:8/a/b.svc?wsdl", "b.svc?xsd=xsd0"}, "http://h:8/a/b.svc?xsd=xsd0"},
        {{"http://h:8/a/b.svc?wsdl", "?xsd=1"}, "http://h:8/a/b.svc?xsd=1"},
        {{"http://h:8/a/b.svc?wsdl", "/root.xsd"}, "http://h:8/root.xsd"},
        {{"http://h:8", "x.xsd"}, "http://h:8/x.xsd"},
        {{"http://h:8/a/b.svc", "https://o/x.xsd"}, "https://o/x.xsd"},
        {{"/srv/wsdl/service.wsdl", "types.xsd"}, "/srv/wsdl/types.xsd"},
        {{"file:///srv/service.wsdl", "../t.xsd"}, "/srv/../t.xsd"},
    };
    for (const auto& [input, expected] : cases)
        EXPECT_EQ(detail::resolveAddress(input.first, input.second), expected) << input.first << " + " << input.second;
}

TEST(SoapClient, AFaultIsTheServicesAnswerWhateverItsStatus) {
    auto answer = [](int status, std::string body) {
        Response response;
        response.status = status;
        response.body = std::move(body);
        return response;
    };
    const std::string fault11 =
        "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body><s:Fault><faultcode>s:Server</faultcode>"
        "<faultstring>no</faultstring></s:Fault></s:Body></s:Envelope>";
    const std::string fault12 =
        "<e:Envelope xmlns:e=\"http://www.w3.org/2003/05/soap-envelope\"><e:Body><e:Fault/></e:Body></e:Envelope>";
    const std::string result =
        "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body><r/></s:Body></s:Envelope>";
    EXPECT_TRUE(isSoapFault(answer(500, fault11)));
    EXPECT_TRUE(isSoapFault(answer(200, fault12)));
    EXPECT_FALSE(isSoapFault(answer(500, result)));
    EXPECT_FALSE(isSoapFault(answer(502, "<html><body>Bad Gateway</body></html>")));
    EXPECT_FALSE(isSoapFault(answer(503, "")));
    Response failed = answer(0, fault11);
    failed.error.kind = TransportErrorKind::ConnectionLost;
    EXPECT_FALSE(isSoapFault(failed));

    // The fault's own words: its faultstring, else its code; nothing for any other text.
    const std::string coded12 =
        "<e:Envelope xmlns:e=\"http://www.w3.org/2003/05/soap-envelope\"><e:Body><e:Fault><e:Code><e:Value>e:Receiver"
        "</e:Value></e:Code></e:Fault></e:Body></e:Envelope>";
    EXPECT_EQ(soapFaultText(fault11), std::optional<std::string>("no"));
    EXPECT_EQ(soapFaultText(coded12), std::optional<std::string>("e:Receiver"));
    EXPECT_EQ(soapFaultText(result), std::nullopt);
    EXPECT_EQ(soapFaultText("<html"), std::nullopt);
}

}  // namespace
