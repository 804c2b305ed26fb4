#include <gtest/gtest.h>

#include "platform/xml/document.h"
#include "platform/xml/qualified_names.h"
#include "tests/platform/xml/support.h"

namespace {

using namespace xml;
using xml_test::errorOf;

const char* const Answer =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
    "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">"
    "<soap:Body><RequestTransactionResponse xmlns=\"http://example.test/schema/ws\">"
    "<RequestTransactionResult><Response><Result>true</Result><Description>ok</Description></Response>"
    "<ResponseData><ResponseData1>UEs=</ResponseData1><ResponseData2/></ResponseData>"
    "</RequestTransactionResult></RequestTransactionResponse></soap:Body></soap:Envelope>";

const char* const Fault =
    "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body><s:Fault>"
    "<faultcode>s:Client</faultcode><faultstring>Bad request</faultstring></s:Fault></s:Body></s:Envelope>";

TEST(XmlSelection, DefaultLanguageMatchesNamesAsWritten) {
    Document doc = Document::parse(Answer);
    const std::string base = "/soap:Envelope/soap:Body/RequestTransactionResponse/RequestTransactionResult/";
    // The service's elements are in a default namespace, and are found by their bare names.
    EXPECT_EQ(doc.node().selectSingleNode(base + "Response/Result").text(), "true");
    EXPECT_EQ(doc.node().selectSingleNode(base + "ResponseData/ResponseData1").text(), "UEs=");
    EXPECT_EQ(doc.node().selectSingleNode(base + "ResponseData/ResponseData2").text(), "");
    EXPECT_TRUE(doc.node().selectSingleNode(base + "ResponseData/ResponseData3").isNull());
    EXPECT_TRUE(doc.node().selectSingleNode("/soap:Envelope/soap:Body/soap:Fault/faultstring").isNull());

    // Relative to the document node, without the leading "/".
    EXPECT_EQ(doc.node().selectSingleNode("soap:Envelope/soap:Body/*/RequestTransactionResult/Response/Description").text(), "ok");

    // The prefix must be the one the document writes, whatever namespace it stands for.
    Document fault = Document::parse(Fault);
    EXPECT_TRUE(fault.node().selectSingleNode("/soap:Envelope/soap:Body/soap:Fault/faultstring").isNull());
    EXPECT_EQ(fault.node().selectSingleNode("/s:Envelope/s:Body/s:Fault/faultstring").text(), "Bad request");
    EXPECT_EQ(fault.node().selectNodes("//s:*").size(), 3u);
}

TEST(XmlSelection, PredicatesFunctionsAndOperatorsKeepTheirMeaning) {
    Document doc = Document::parse(
        "<DocsFoundBy><doc n=\"1\" price=\"2\" qty=\"3\"><batch>A</batch><serial>7</serial></doc>"
        "<doc n=\"2\" price=\"1\" qty=\"3\"><batch>B</batch><serial>8</serial></doc></DocsFoundBy>");
    Node root = doc.documentElement();
    EXPECT_EQ(root.selectSingleNode("doc[2]/batch").text(), "B");
    EXPECT_EQ(root.selectSingleNode("doc[@price > 1 and @qty * 2 = 6]/serial").text(), "7");
    EXPECT_EQ(root.selectSingleNode("doc[position() = last()]/@n").text(), "2");
    EXPECT_EQ(root.selectSingleNode("doc[1]/*[2]").nodeName(), "serial");
    EXPECT_EQ(root.selectSingleNode("descendant::serial[. = '8']/preceding-sibling::batch/text()").text(), "B");
    EXPECT_EQ(root.selectNodes("doc/batch | doc/serial").size(), 4u);
    EXPECT_EQ(root.selectSingleNode("doc[2]").selectSingleNode("..").nodeName(), "DocsFoundBy");
    EXPECT_NE(errorOf([&] { root.selectNodes("count(doc)"); }).find("does not give nodes"), std::string::npos);
    EXPECT_NE(errorOf([&] { root.selectNodes("doc[@n='1'"); }).find("doc[@n='1'"), std::string::npos);
}

TEST(XmlSelection, XPathLanguageResolvesRegisteredPrefixes) {
    Document doc = Document::parse(Fault);
    doc.setSelectionLanguage(SelectionLanguage::XPath);
    doc.setSelectionNamespaces("xmlns:soap='http://schemas.xmlsoap.org/soap/envelope/'  xmlns:x=\"urn:unused\"");
    EXPECT_EQ(doc.node().selectSingleNode("/soap:Envelope/soap:Body/soap:Fault/faultstring").text(), "Bad request");
    EXPECT_FALSE(errorOf([&] { doc.node().selectSingleNode("/s:Envelope"); }).empty());  // s is not registered

    doc.addSelectionNamespace("e", "http://schemas.xmlsoap.org/soap/envelope/");
    EXPECT_EQ(doc.node().selectNodes("//e:*").size(), 3u);
    EXPECT_FALSE(errorOf([&] { doc.setSelectionNamespaces("xmlns:a=unquoted"); }).empty());

    // Unprefixed names are names without a namespace in standard XPath.
    Document answer = Document::parse(Answer);
    answer.setSelectionLanguage(SelectionLanguage::XPath);
    answer.addSelectionNamespace("soap", "http://schemas.xmlsoap.org/soap/envelope/");
    answer.addSelectionNamespace("ws", "http://example.test/schema/ws");
    EXPECT_TRUE(answer.node().selectSingleNode("/soap:Envelope/soap:Body/RequestTransactionResponse").isNull());
    EXPECT_FALSE(answer.node().selectSingleNode("/soap:Envelope/soap:Body/ws:RequestTransactionResponse").isNull());
}

TEST(XmlSelection, ElementsByTagNameUseQualifiedNames) {
    Document doc = Document::parse(
        "<cfdi:Comprobante xmlns:cfdi=\"c\" xmlns:tfd=\"t\"><cfdi:Complemento>"
        "<tfd:TimbreFiscalDigital UUID=\"u-1\"/></cfdi:Complemento><TimbreFiscalDigital/></cfdi:Comprobante>");
    auto stamps = doc.node().getElementsByTagName("tfd:TimbreFiscalDigital");
    ASSERT_EQ(stamps.size(), 1u);
    EXPECT_EQ(stamps[0].getAttribute("UUID"), "u-1");
    EXPECT_EQ(doc.node().getElementsByTagName("*").size(), 4u);
}

TEST(XmlSelection, NameTestsAreRewrittenAndNothingElse) {
    const std::pair<const char*, const char*> cases[] = {
        {"/soap:Envelope/Body", "/*[name()='soap:Envelope']/*[name()='Body']"},
        {"a[1]/@p:k", "*[name()='a'][1]/@*[name()='p:k']"},
        {"//p:*", "//*[starts-with(name(),'p:')]"},
        {"child::a/text()", "child::*[name()='a']/text()"},
        {"a[b and c or not(d)]", "*[name()='a'][*[name()='b'] and *[name()='c'] or not(*[name()='d'])]"},
        {"a[. * 2 div 3 mod 1]", "*[name()='a'][. * 2 div 3 mod 1]"},
        {"a[@n = 'x:y' or $v:w]", "*[name()='a'][@*[name()='n'] = 'x:y' or $v:w]"},
        {"processing-instruction('p') | comment() | node()", "processing-instruction('p') | comment() | node()"},
        {"@*|*", "@*|*"},
        {"ns-name.x-1[2.5 > -1]", "*[name()='ns-name.x-1'][2.5 > -1]"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(detail::matchQualifiedNames(in), out) << in;
}

}  // namespace
