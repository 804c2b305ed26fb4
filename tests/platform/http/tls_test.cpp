#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "platform/automation/clerk_words.h"
#include "platform/http/request.h"
#include "tests/platform/http/test_server.h"

namespace {

using namespace http;
using http_test::fixture;

// A server on 127.0.0.1 (HTTPS with one of the fixture certificates, or plain HTTP) that
// counts what reaches it. "/secure" answers the body; "/moved?to=<address>&code=<status>"
// redirects there.
template <class Server>
class CountingServer {
public:
    template <class... Args>
    explicit CountingServer(const char* scheme, Args... files) : server_(files...), scheme_(scheme) {
        auto secure = [this](const httplib::Request& request, httplib::Response& response) {
            ++hits_;
            response.set_content("secure:" + request.body, "text/plain");
        };
        server_.Post("/secure", secure);
        server_.Get("/secure", secure);
        auto moved = [this](const httplib::Request& request, httplib::Response& response) {
            ++hits_;
            response.set_redirect(request.get_param_value("to"), std::stoi(request.get_param_value("code")));
        };
        server_.Post("/moved", moved);
        server_.Get("/moved", moved);
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }
    ~CountingServer() {
        server_.stop();
        thread_.join();
    }
    std::string url(const std::string& path = "/secure") const {
        return std::string(scheme_) + "://127.0.0.1:" + std::to_string(port_) + path;
    }
    std::string movedTo(const std::string& target, int code) const {
        return url("/moved?to=" + target + "&code=" + std::to_string(code));
    }
    int hits() const { return hits_; }

private:
    Server server_;
    const char* scheme_;
    std::thread thread_;
    int port_ = 0;
    std::atomic<int> hits_{0};
};

class TlsServer : public CountingServer<httplib::SSLServer> {
public:
    explicit TlsServer(const std::string& name)
        : CountingServer("https", fixture(name + "_cert.pem").c_str(), fixture(name + "_key.pem").c_str()) {}
};

class PlainServer : public CountingServer<httplib::Server> {
public:
    PlainServer() : CountingServer("http") {}
};

class HttpTls : public ::testing::Test {
protected:
    void SetUp() override { ::unsetenv("ADDIN_HTTP_CA_BUNDLE"); }
    void TearDown() override {
        setCaBundle("");
        ::unsetenv("ADDIN_HTTP_CA_BUNDLE");
    }
    Timeouts quick{3000, 3000, 3000, 3000};
};

TEST_F(HttpTls, AnUnknownCertificateIsRefused) {
    TlsServer server("loopback");
    Response response = post(server.url(), "x", {}, quick);
    EXPECT_EQ(response.error.kind, TransportErrorKind::Tls) << response.error.message;
    EXPECT_EQ(response.error.number, static_cast<int>(0x80072F8Fu));
    EXPECT_EQ(response.status, 0);
    EXPECT_TRUE(response.error.requestNeverLeft()) << "nothing goes before the secure channel is set up";
}

TEST_F(HttpTls, ACertificateTrustedThroughTheBundleIsAccepted) {
    TlsServer server("loopback");
    setCaBundle(fixture("loopback_cert.pem"));
    Response response = post(server.url(), "x", {}, quick);
    ASSERT_FALSE(response.error) << response.error.message;
    EXPECT_EQ(response.body, "secure:x");

    setCaBundle("");
    ::setenv("ADDIN_HTTP_CA_BUNDLE", fixture("loopback_cert.pem").c_str(), 1);
    EXPECT_EQ(post(server.url(), "y", {}, quick).body, "secure:y");
}

TEST_F(HttpTls, TheNameIsCheckedEvenForATrustedCertificate) {
    TlsServer server("other_name");
    setCaBundle(fixture("other_name_cert.pem"));
    Response response = post(server.url(), "x", {}, quick);
    EXPECT_EQ(response.error.kind, TransportErrorKind::Tls) << response.error.message;
}

TEST_F(HttpTls, ARedirectThatLeavesTheServerOrHttpsGetsNothing) {
    setCaBundle(fixture("loopback_cert.pem"));
    TlsServer origin("loopback");
    TlsServer elsewhere("loopback");
    PlainServer plain;
    struct Case {
        const char* why;
        std::string method;
        std::string target;
        int code;
        bool secrets;
        const CountingServer<httplib::SSLServer>* otherTls;
    };
    const Case cases[] = {
        {"POST repeated to http://", "POST", plain.url(), 307, false, nullptr},
        {"POST turned into a GET to http://", "POST", plain.url(), 302, false, nullptr},
        {"GET to http://", "GET", plain.url(), 302, false, nullptr},
        {"POST to another server", "POST", elsewhere.url(), 308, false, &elsewhere},
        {"secrets to another server, even by GET", "GET", elsewhere.url(), 302, true, &elsewhere},
    };
    for (const Case& c : cases) {
        const int before = origin.hits();
        const int elsewhereBefore = elsewhere.hits();
        Request request{c.method, origin.movedTo(c.target, c.code), {}, c.method == "POST" ? "derKeyCSD=secreto" : "", quick};
        request.carriesSecrets = c.secrets;
        Response response = send(request);
        EXPECT_EQ(response.error.kind, TransportErrorKind::RedirectRefused) << c.why << ": " << response.error.message;
        EXPECT_EQ(response.error.number, static_cast<int>(0x80072F7Cu)) << c.why;
        EXPECT_EQ(response.status, 0) << c.why;
        EXPECT_FALSE(response.ok()) << c.why;
        EXPECT_EQ(origin.hits(), before + 1) << c.why;
        EXPECT_EQ(elsewhere.hits(), elsewhereBefore) << c.why;
    }
    EXPECT_EQ(plain.hits(), 0);
}

TEST_F(HttpTls, ARedirectWithinTheServerIsFollowed) {
    setCaBundle(fixture("loopback_cert.pem"));
    TlsServer origin("loopback");
    // 307 repeats the POST with its body; 303 turns it into a GET.
    Response repeated = post(origin.movedTo(origin.url(), 307), "x", {}, quick);
    ASSERT_TRUE(repeated.ok()) << repeated.failure();
    EXPECT_EQ(repeated.body, "secure:x");
    EXPECT_EQ(repeated.url, origin.url());
    Response seen = post(origin.movedTo(origin.url(), 303), "x", {}, quick);
    ASSERT_TRUE(seen.ok()) << seen.failure();
    EXPECT_EQ(seen.body, "secure:");
    EXPECT_EQ(origin.hits(), 4);
}

TEST_F(HttpTls, SecretsGoOnlyOverHttps) {
    PlainServer plain;
    Request request{"POST", plain.url(), {}, "contrasenaCSD=secreto", quick};
    request.carriesSecrets = true;
    Response response = send(request);
    EXPECT_EQ(response.error.kind, TransportErrorKind::NotSecure) << response.error.message;
    EXPECT_EQ(response.failure(), response.error.message);
    EXPECT_EQ(plain.hits(), 0);
    EXPECT_TRUE(response.error.requestNeverLeft());
    // The same request over verified HTTPS goes.
    setCaBundle(fixture("loopback_cert.pem"));
    TlsServer secure("loopback");
    request.url = secure.url();
    Response sent = send(request);
    ASSERT_TRUE(sent.ok()) << sent.failure();
    EXPECT_EQ(sent.body, "secure:contrasenaCSD=secreto");
}

// A server on 127.0.0.1 that takes a connection, reads what the client opens its secure channel
// with, and closes it (the client meets SSL_ERROR_SYSCALL) or resets it: a link cut during the
// handshake.
class HandshakeCutter {
public:
    explicit HandshakeCutter(bool reset) : reset_(reset) {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), length);
        ::listen(listener_, 4);
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] {
            const int connection = ::accept(listener_, nullptr, nullptr);
            if (connection < 0) return;
            // The whole first record (the client's hello), so that a close goes as an orderly end.
            unsigned char header[5];
            if (::recv(connection, header, sizeof header, MSG_WAITALL) == sizeof header) {
                std::string body((header[3] << 8) | header[4], '\0');
                (void)::recv(connection, body.data(), body.size(), MSG_WAITALL);
            }
            if (reset_) {
                const linger abortive{1, 0};
                ::setsockopt(connection, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
            }
            ::close(connection);
        });
    }
    ~HandshakeCutter() {
        ::shutdown(listener_, SHUT_RDWR);
        ::close(listener_);
        thread_.join();
    }
    std::string url() const { return "https://127.0.0.1:" + std::to_string(port_) + "/secure"; }

private:
    bool reset_;
    int listener_ = -1;
    int port_ = 0;
    std::thread thread_;
};

// Closed or reset by the peer before the secure channel is set up: a cut connection, told as
// such, never as a certificate; no byte of the request had left.
TEST_F(HttpTls, AHandshakeCutByThePeerIsACutConnectionNotACertificate) {
    setCaBundle(fixture("loopback_cert.pem"));
    for (const bool reset : {false, true}) {
        SCOPED_TRACE(reset ? "reset" : "closed");
        HandshakeCutter server(reset);
        const Response response = post(server.url(), "x", {}, quick);
        EXPECT_EQ(response.error.kind, TransportErrorKind::HandshakeCut) << response.error.message;
        EXPECT_EQ(response.error.number, static_cast<int>(0x80072EFEu)) << response.error.message;
        EXPECT_TRUE(response.error.requestNeverLeft());
        try {
            response.raiseOnTransportError();
            ADD_FAILURE() << "no failure raised";
        } catch (const std::exception& failure) {
            const std::string said = automation::clerkWords(failure);
            EXPECT_NE(said.find("cortó la conexión"), std::string::npos) << said;
            EXPECT_EQ(said.find("certificado"), std::string::npos) << said;
        }
    }
}

}  // namespace
