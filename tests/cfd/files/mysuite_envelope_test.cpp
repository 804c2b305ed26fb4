// The texts of MySuite's RequestTransaction "GET_DOCUMENT": the request as it goes out, the
// requestor rule and the parts of the answer that are read.
#include <gtest/gtest.h>

#include "cfd/files/mysuite_envelope.h"
#include "platform/automation/error.h"
#include "platform/xml/document.h"

using cfd::files::GetDocumentAnswer;

namespace {

constexpr const char* Namespace = "https://pac.example.test/schema/ws";

std::string answer(const std::string& transactionResult) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
           "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
           "<RequestTransactionResponse xmlns=\"https://pac.example.test/schema/ws\"><RequestTransactionResult>" +
           transactionResult + "</RequestTransactionResult></RequestTransactionResponse></soap:Body></soap:Envelope>";
}

std::string elementText(const xml::Document& document, const std::string& name) {
    return document.node().selectSingleNode("/soap:Envelope/soap:Body/RequestTransaction/" + name).text();
}

}  // namespace

TEST(MySuiteEnvelope, TheRequestCarriesTheFieldsInOrderAndEscapesValues) {
    cfd::files::GetDocumentRequest request{"47744444-4444-4444-4444-444444444444", "A&B010101<AA", "brontilk", "A",
                                           "120", "PDF"};
    const std::string text = cfd::files::buildGetDocumentRequest(Namespace, request);
    EXPECT_TRUE(text.starts_with("<?xml version=\"1.0\"?>")) << text;
    EXPECT_NE(text.find("<Entity>A&amp;B010101&lt;AA</Entity>"), std::string::npos) << text;
    EXPECT_EQ(text.find("> <"), std::string::npos);

    auto document = xml::Document::parse(text);
    auto operation = document.node().selectSingleNode("/soap:Envelope/soap:Body/RequestTransaction");
    ASSERT_TRUE(operation);
    EXPECT_EQ(operation.namespaceUri(), Namespace);
    std::vector<std::string> names;
    for (const auto& child : operation.childNodes()) names.push_back(child.nodeName());
    EXPECT_EQ(names, (std::vector<std::string>{"Requestor", "Transaction", "Country", "Entity", "User", "UserName",
                                               "Data1", "Data2", "Data3"}));
    const std::pair<const char*, const char*> expected[] = {
        {"Requestor", "47744444-4444-4444-4444-444444444444"},
        {"Transaction", "GET_DOCUMENT"},
        {"Country", "MX"},
        {"Entity", "A&B010101<AA"},
        {"User", "47744444-4444-4444-4444-444444444444"},
        {"UserName", "MX.A&B010101<AA.brontilk"},
        {"Data1", "A"},
        {"Data2", "120"},
        {"Data3", "PDF"},
    };
    for (const auto& [name, value] : expected) EXPECT_EQ(elementText(document, name), value) << name;
}

TEST(MySuiteEnvelope, RequestorRule) {
    struct Case {
        const char* account;
        bool onTest;
        const char* sent;
    };
    const Case cases[] = {
        {"c0ffee00-0000-4000-8000-000000000001", true, "test"},
        {"", true, "test"},
        {"", false, "default"},
        {"c0ffee00-0000-4000-8000-000000000001", false, "c0ffee00-0000-4000-8000-000000000001"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cfd::files::chooseRequestor(c.account, c.onTest, "test", "default"), c.sent) << c.account << c.onTest;
}

TEST(MySuiteEnvelope, FailedAnswers) {
    struct Case {
        std::string text;
        std::string message;  // empty: reading the message raises
    };
    const Case cases[] = {
        {answer("<Response><Result>false</Result><Description>Documento no encontrado</Description>"
                "<Hint>Revise el folio</Hint><Data></Data></Response>"),
         "Documento no encontrado\r\nRevise el folio\r\n"},
        {"<?xml version=\"1.0\"?><soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
         "<soap:Fault><faultcode>soap:Server</faultcode><faultstring>Requestor no autorizado</faultstring></soap:Fault>"
         "</soap:Body></soap:Envelope>",
         "Requestor no autorizado"},
        {answer("<Response><Result></Result><Description>d</Description><Hint>h</Hint><Data>x</Data></Response>"),
         "d\r\nh\r\nx"},
        {answer("<Response><Result>false</Result><Description>d</Description></Response>"), ""},
        {"Service Unavailable", ""},
    };
    for (const auto& c : cases) {
        GetDocumentAnswer parsed(c.text);
        EXPECT_TRUE(parsed.failed()) << c.text;
        if (c.message.empty())
            EXPECT_THROW(parsed.failureMessage(), automation::AutomationError) << c.text;
        else
            EXPECT_EQ(parsed.failureMessage(), c.message);
    }
}

TEST(MySuiteEnvelope, ASuccessfulAnswerGivesTheFileOfEachType) {
    GetDocumentAnswer parsed(answer("<Response><Result>true</Result></Response><ResponseData>"
                                    "<ResponseData1>PENmZGkvPg==</ResponseData1><ResponseData2>PGh0bWw+</ResponseData2>"
                                    "<ResponseData3>JVBERi0xLjQ=</ResponseData3></ResponseData>"));
    EXPECT_FALSE(parsed.failed());
    auto text = [&](const char* type) {
        auto bytes = parsed.file(type);
        return std::string(bytes.begin(), bytes.end());
    };
    EXPECT_EQ(text("XML"), "<Cfdi/>");
    EXPECT_EQ(text("HTML"), "<html>");
    EXPECT_EQ(text("PDF"), "%PDF-1.4");
    EXPECT_THROW(parsed.file("TXT"), automation::AutomationError);
}

TEST(MySuiteEnvelope, ACapitalFalseIsSuccessAndAMissingFileRaises) {
    GetDocumentAnswer parsed(answer("<Response><Result>False</Result></Response>"));
    EXPECT_FALSE(parsed.failed());
    EXPECT_THROW(parsed.file("PDF"), automation::AutomationError);
}
