#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/automation/error.h"
#include "platform/http/request.h"
#include "tests/platform/http/test_server.h"

namespace {

using namespace http;
using http_test::TestServer;

std::string url(const std::string& path) { return TestServer::instance().url(path); }

Timeouts quick(int receive = 3000, int send = 3000) { return Timeouts{3000, 3000, send, receive}; }

TEST(HttpRequest, PostCarriesBodyAndHeadersAsGiven) {
    std::string body = "<?xml version=\"1.0\"?><a>año &amp; más</a>";
    Response response = post(url("/echo"), body,
                             {{"Content-Type", "text/xml; charset=utf-8"},
                              {"SOAPAction", "http://example.test/schema/ws/RequestTransaction"},
                              {"Content_Length", " 42"}},
                             quick());
    ASSERT_FALSE(response.error) << response.error.message;
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.statusText, "OK");
    EXPECT_EQ(response.header("x-echo"), "yes");
    EXPECT_EQ(response.body, body);
    EXPECT_EQ(response.text(), body);
    EXPECT_EQ(response.bytes().size(), body.size());

    http_test::Recorded seen = TestServer::instance().last();
    EXPECT_EQ(seen.method, "POST");
    EXPECT_EQ(seen.body, body);
    EXPECT_EQ(seen.header("Content-Type"), "text/xml; charset=utf-8");
    // Unquoted, exactly as set; and the underscore header is just another header.
    EXPECT_EQ(seen.header("SOAPAction"), "http://example.test/schema/ws/RequestTransaction");
    EXPECT_EQ(seen.header("Content_Length"), "42");  // the leading blank is header white space on the wire
    EXPECT_EQ(seen.header("Content-Length"), std::to_string(body.size()));
    EXPECT_FALSE(seen.hasHeader("Expect"));
}

TEST(HttpRequest, NothingIsAddedThatTheCallerDidNotSet) {
    Response response = post(url("/echo"), "", {}, quick());
    ASSERT_FALSE(response.error) << response.error.message;
    http_test::Recorded seen = TestServer::instance().last();
    EXPECT_FALSE(seen.hasHeader("Content-Type"));
    EXPECT_EQ(seen.header("Content-Length"), "0");
    EXPECT_EQ(seen.body, "");

    Response fetched = get(url("/echo?x=1"), {}, quick());
    EXPECT_EQ(fetched.status, 200);
    EXPECT_EQ(TestServer::instance().last().method, "GET");
    EXPECT_EQ(TestServer::instance().last().param("x"), "1");

    Response put = send(Request{"PUT", url("/echo"), {{"Content-Type", "text/plain"}}, "data", quick()});
    EXPECT_EQ(put.body, "data");
    EXPECT_EQ(TestServer::instance().last().method, "PUT");
}

TEST(HttpRequest, AnErrorStatusIsAnAnswerNotATransportError) {
    Response response = post(url("/status/500"), "x", {}, quick());
    EXPECT_FALSE(response.error);
    EXPECT_EQ(response.status, 500);
    EXPECT_EQ(response.statusText, "Internal Server Error");
    EXPECT_EQ(response.body, "boom");
    EXPECT_NO_THROW(response.raiseOnTransportError());
    // Told apart from an answer and from a transport failure.
    EXPECT_TRUE(response.httpError());
    EXPECT_FALSE(response.ok());
    EXPECT_EQ(response.failure(), "El servidor respondió con el estado HTTP 500 (Internal Server Error)");
    try {
        response.raiseOnFailure();
        FAIL() << "no error raised";
    } catch (const automation::AutomationError& e) {
        EXPECT_EQ(e.number(), HttpStatusError);
        EXPECT_EQ(e.description(), response.failure());
    }
    Response answered = post(url("/echo"), "x", {}, quick());
    EXPECT_TRUE(answered.ok());
    EXPECT_EQ(answered.failure(), "");
    EXPECT_NO_THROW(answered.raiseOnFailure());
    Response unreachable = post("http://127.0.0.1:" + std::to_string(http_test::refusedPort()) + "/x", "", {}, quick());
    EXPECT_FALSE(unreachable.httpError());
    EXPECT_FALSE(unreachable.ok());
}

// What a request runs while its answer is awaited: each piece of work at its own pace, on the
// thread that sent it.
std::atomic<int> oftenRuns{0}, seldomRuns{0};
std::thread::id ranOn;
void often() {
    ++oftenRuns;
    ranOn = std::this_thread::get_id();
}
void seldom() { ++seldomRuns; }

TEST(HttpRequest, WorkWhileTheAnswerIsAwaitedRunsEachAtItsOwnPace) {
    addWhileWaiting(&often, std::chrono::milliseconds(100));
    addWhileWaiting(&seldom, std::chrono::seconds(1));
    Response response = post(url("/slow"), "x", {}, quick(1500));
    EXPECT_EQ(response.error.kind, TransportErrorKind::Timeout);
    EXPECT_GE(oftenRuns.load(), 5);
    EXPECT_EQ(seldomRuns.load(), 1);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST(HttpRequest, AnAnswerThatDoesNotComeInTimeIsATransportError) {
    auto started = std::chrono::steady_clock::now();
    Response response = post(url("/slow"), "x", {}, quick(300));
    auto waited = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(response.error.kind, TransportErrorKind::Timeout);
    EXPECT_EQ(response.error.number, static_cast<int>(0x80072EE2u));
    EXPECT_NE(response.error.message.find("receive"), std::string::npos) << response.error.message;
    EXPECT_EQ(response.status, 0);
    EXPECT_LT(waited, std::chrono::seconds(3));
    EXPECT_GE(waited, std::chrono::milliseconds(300));
    try {
        response.raiseOnTransportError();
        FAIL() << "no error raised";
    } catch (const automation::AutomationError& e) {
        EXPECT_EQ(e.number(), static_cast<int>(0x80072EE2u));
        EXPECT_EQ(e.description(), response.error.message);
    }
}

TEST(HttpRequest, ARequestThePeerStopsReadingTimesOutWhileSending) {
    http_test::SilentListener silent;
    std::string big(64 << 20, 'x');  // far more than the sockets' buffers hold
    auto started = std::chrono::steady_clock::now();
    Response response = post("http://127.0.0.1:" + std::to_string(silent.port()) + "/", big, {}, quick(3000, 300));
    EXPECT_EQ(response.error.kind, TransportErrorKind::Timeout);
    EXPECT_NE(response.error.message.find("send"), std::string::npos) << response.error.message;
    // Bounded, not timed: a send that never gives up would wait for ever; on a loaded machine
    // filling the sockets' buffers with 64 MB alone can take seconds.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(60));

    // A small request fits in the buffers and then waits for the answer that never comes.
    Response small = post("http://127.0.0.1:" + std::to_string(silent.port()) + "/", "x", {}, quick(300, 3000));
    EXPECT_EQ(small.error.kind, TransportErrorKind::Timeout);
    EXPECT_NE(small.error.message.find("receive"), std::string::npos) << small.error.message;
}

TEST(HttpRequest, ARefusedConnectionIsATransportError) {
    Response response = post("http://127.0.0.1:" + std::to_string(http_test::refusedPort()) + "/x", "body", {}, quick());
    EXPECT_EQ(response.error.kind, TransportErrorKind::CannotConnect);
    EXPECT_EQ(response.error.number, static_cast<int>(0x80072EFDu));
    EXPECT_FALSE(response.error.message.empty());
    EXPECT_EQ(response.status, 0);
    EXPECT_THROW(response.raiseOnTransportError(), automation::AutomationError);
}

TEST(HttpRequest, AddressesThatAreNotWebAddressesAreRefusedWithoutAConnection) {
    for (const char* address : {"/", "", "127.0.0.1/echo", "ftp://127.0.0.1/file", "file:///etc/passwd"}) {
        Response response = post(address, "", {}, quick());
        EXPECT_EQ(response.error.kind, TransportErrorKind::InvalidUrl) << address;
        EXPECT_EQ(response.error.number, static_cast<int>(0x80072EE5u)) << address;
    }
}

// Whether a failed request may have reached the server is told by its transport error, and
// travels with the error raised: a caller that must not send a request twice decides by it.
TEST(HttpRequest, ATransportErrorTellsWhetherTheRequestLeft) {
    struct Case {
        const char* name;
        std::string address;
        Timeouts timeouts;
        TransportErrorKind kind;
        bool neverLeft;
    };
    const Case cases[] = {
        {"connection refused", "http://127.0.0.1:" + std::to_string(http_test::refusedPort()) + "/x", quick(),
         TransportErrorKind::CannotConnect, true},
        {"name that does not resolve", "http://nombre-inexistente.invalid/x", quick(), TransportErrorKind::CannotResolve,
         true},
        {"not a web address", "ftp://127.0.0.1/x", quick(), TransportErrorKind::InvalidUrl, true},
        {"answer not in time", url("/slow"), quick(300), TransportErrorKind::Timeout, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Response response = post(c.address, "body", {}, c.timeouts);
        EXPECT_EQ(response.error.kind, c.kind) << response.error.message;
        EXPECT_EQ(response.error.requestNeverLeft(), c.neverLeft);
        try {
            response.raiseOnTransportError();
            ADD_FAILURE() << "no error raised";
        } catch (const automation::AutomationError& raised) {
            EXPECT_EQ(raised.number(), response.error.number);
            EXPECT_EQ(requestNeverLeft(raised), c.neverLeft);
        }
    }
    EXPECT_FALSE(requestNeverLeft(automation::AutomationError(1, "otra falla")));
}

TEST(HttpRequest, RedirectsAreFollowedAndTheAnswerIsTheLastOne) {
    Response response = post(url("/redirect"), "x", {}, quick());
    ASSERT_FALSE(response.error) << response.error.message;
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.url, url("/echo"));
    EXPECT_EQ(response.header("X-Echo"), "yes");
    EXPECT_FALSE(response.header("Location").has_value());
}

TEST(HttpRequest, TextIsDecodedByTheCharsetOfTheAnswer) {
    Response latin = get(url("/latin1"), {}, quick());
    EXPECT_EQ(latin.body, "Ni\xF1o");
    EXPECT_EQ(latin.text(), "Niño");

    Response withBom;
    withBom.body = "\xEF\xBB\xBFok";
    EXPECT_EQ(withBom.text(), "ok");
    Response wide;
    wide.body = std::string("\xFF\xFEo\0k\0", 6);
    EXPECT_EQ(wide.text(), "ok");
}

}  // namespace
