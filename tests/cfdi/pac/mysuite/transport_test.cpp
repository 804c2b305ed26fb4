// The one request form every transaction travels in, the two endpoints, and how a transport
// failure ends.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "cfdi/pac/mysuite/answer.h"
#include "cfdi/pac/mysuite/transport.h"
#include "cfdi/thread_state.h"
#include "platform/automation/error.h"
#include "platform/config/config.h"
#include "platform/runtime/utf8.h"
#include "tests/cfdi/pac/mysuite/mysuite_fixture.h"

namespace mysuitetest {
namespace {

using namespace cfdi::pac::mysuite;

using TransportTest = MySuiteTest;

TEST_F(TransportTest, RequestCarriesTheAccountAndTheDataOnceEscaped) {
    const std::string answer = mySuiteRequest("CONVERT_NATIVE_XML", "<![CDATA[<a>x & y</a>]]>", "PDF HTML XML", "");
    EXPECT_EQ(answer, answerText({{{"Result", "true"}}}));
    const auto sent = production.received();
    ASSERT_EQ(sent.size(), 1u);
    const Received& r = sent[0];
    EXPECT_EQ(r.path, "/mx.com.fact.wsfront/FactWSFront.asmx");
    EXPECT_EQ(r.contentType, "text/xml; charset=utf-8");
    EXPECT_EQ(r.soapAction, "http://mysuite.example.test/schema/ws/RequestTransaction");
    // Sent as a blank and the length; the stand-in's header parser drops the leading blank.
    EXPECT_EQ(r.contentLength, std::to_string(runtime::utf8::length(r.body)));
    EXPECT_EQ(r.requestor, "0c320b03-d4f1-47bc-9fb4-77995f9bf33e");
    EXPECT_EQ(r.user, r.requestor);
    EXPECT_EQ(r.transaction, "CONVERT_NATIVE_XML");
    EXPECT_EQ(r.country, "MX");
    // The "&" of the RFC and the user name reaches the service as the text "&amp;".
    EXPECT_EQ(r.entity, "AB&amp;C010101AAA");
    EXPECT_EQ(r.userName, "MX.AB&amp;C010101AAA.usuario");
    EXPECT_NE(r.body.find("<Entity>AB&amp;amp;C010101AAA</Entity>"), std::string::npos) << r.body;
    // Data texts are escaped by the serializer alone.
    EXPECT_EQ(r.data1, "<![CDATA[<a>x & y</a>]]>");
    EXPECT_EQ(r.data2, "PDF HTML XML");
    EXPECT_EQ(r.data3, "");
    EXPECT_EQ(r.body.rfind("<?xml version=\"1.0\"", 0), 0u) << r.body;
    EXPECT_NE(r.body.find("<RequestTransaction xmlns=\"http://mysuite.example.test/schema/ws\">"), std::string::npos);
    EXPECT_TRUE(messages().empty());
}

TEST_F(TransportTest, TestModeGoesToTheTestAddress) {
    cfdi::serviceAccount().testMode = true;
    mySuiteRequest("TIMBRAR", "", "", "");
    EXPECT_TRUE(production.received().empty());
    ASSERT_EQ(testService.received().size(), 1u);
    EXPECT_EQ(testService.received()[0].path, "/mx.com.fact.wsfront/FactWSFront.asmx");
    EXPECT_EQ(testService.received()[0].soapAction, "http://mysuite.example.test/schema/ws/RequestTransaction");
}

TEST_F(TransportTest, AFaultIsAnAnswerAnErrorPageIsNot) {
    production.answerWith([](const Received&) { return std::pair<int, std::string>{500, faultText("Server was unable")}; });
    EXPECT_EQ(mySuiteRequest("TIMBRAR", "", "", ""), faultText("Server was unable"));
    EXPECT_TRUE(messages().empty());

    production.answerWith([](const Received&) {
        return std::pair<int, std::string>{502, "<html><body>Bad Gateway</body></html>"};
    });
    EXPECT_EQ(mySuiteRequest("TIMBRAR", "", "", ""), "");
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].title, "Error del Webservice de MySuite");
    EXPECT_NE(messages()[0].text.find("HTTP 502"), std::string::npos) << messages()[0].text;
}

TEST_F(TransportTest, TransportFailuresShowOneBoxAndGiveNothing) {
    struct Case {
        const char* why;
        std::function<void()> arrange;
    };
    const Case cases[] = {
        {"refused connection", [] { config::set("Sellaro", "MySuiteProductionAddress", "https://127.0.0.1:1"); }},
        {"time-out",
         [this] {
             config::set("Sellaro", "MySuiteProductionAddress", production.address());
             production.answerWith([](const Received&) {
                 std::this_thread::sleep_for(std::chrono::milliseconds(1500));
                 return std::pair<int, std::string>{200, answerText({{{"Result", "true"}}})};
             });
             setRequestTimeouts({1000, 1000, 1000, 300});
         }},
        {"no address configured", [] { config::set("Sellaro", "MySuiteProductionAddress", ""); }},
    };
    for (const auto& c : cases) {
        ui->clearRecords();
        c.arrange();
        EXPECT_EQ(mySuiteRequest("TIMBRAR", "", "", ""), "") << c.why;
        ASSERT_EQ(messages().size(), 1u) << c.why;
        EXPECT_EQ(messages()[0].title, "Error del Webservice de MySuite") << c.why;
        EXPECT_EQ(messages()[0].icon, ui::Icon::Information) << c.why;
    }
}

// The requestor is the account's credential: an address written http:// gets nothing, even
// when a service answers there.
TEST_F(TransportTest, APlainHttpAddressGetsNoRequest) {
    httplib::Server plain;
    std::atomic<int> hits{0};
    plain.Post(".*", [&](const httplib::Request&, httplib::Response& response) {
        ++hits;
        response.set_content(answerText({{{"Result", "true"}}}), "text/xml; charset=utf-8");
    });
    const int port = plain.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { plain.listen_after_bind(); });
    while (!plain.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    config::set("Sellaro", "MySuiteProductionAddress", "http://127.0.0.1:" + std::to_string(port));

    EXPECT_EQ(mySuiteRequest("TIMBRAR", "<![CDATA[<cfdi/>]]>", "", ""), "");
    plain.stop();
    serving.join();
    EXPECT_EQ(hits.load(), 0);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].title, "Error del Webservice de MySuite");
    EXPECT_NE(messages()[0].text.find("HTTPS"), std::string::npos) << messages()[0].text;
}

TEST_F(TransportTest, ReadingRules) {
    const Answer refused(answerText({{{"Result", "false"}, {"Description", "Mal"}, {"Hint", ""}, {"Data", "datos"}}}));
    EXPECT_TRUE(refused.failed());
    EXPECT_EQ(refused.errorText(), "Mal\r\n\r\ndatos");
    const Answer empty(answerText({{{"Result", ""}}}));
    EXPECT_TRUE(empty.failed());
    EXPECT_THROW(empty.errorText(), automation::AutomationError);  // no fault to read
    EXPECT_FALSE(Answer(answerText({{{"Result", "OK"}}})).failed());
    // A fault has no result flag: reading it is an error, not a refusal.
    EXPECT_THROW(Answer(faultText("x")).failed(), automation::AutomationError);
    EXPECT_THROW(Answer("").failed(), automation::AutomationError);
    EXPECT_THROW(Answer("not xml").failed(), automation::AutomationError);

    EXPECT_EQ(timeStampText("2013-05-17T10:20:30"), "2013-05-17 10:20:30");
    EXPECT_EQ(timeStampDate("2013-05-17T10:20:30"), runtime::fromCivil(2013, 5, 17, 10, 20, 30));
    EXPECT_THROW(timeStampDate("2013-13-17T10:20:30"), automation::AutomationError);
    EXPECT_THROW(timeStampDate(""), automation::AutomationError);
}

}  // namespace
}  // namespace mysuitetest
