#include <gtest/gtest.h>
#include <httplib.h>
#include <stdlib.h>

#include <thread>

#include "platform/http/request.h"
#include "tests/platform/http/test_server.h"

namespace {

using namespace http;
using http_test::fixture;

// An HTTPS server on 127.0.0.1 presenting one of the fixture certificates.
class TlsServer {
public:
    explicit TlsServer(const std::string& name)
        : server_(fixture(name + "_cert.pem").c_str(), fixture(name + "_key.pem").c_str()) {
        server_.Post("/secure", [](const httplib::Request& request, httplib::Response& response) {
            response.set_content("secure:" + request.body, "text/plain");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }
    ~TlsServer() {
        server_.stop();
        thread_.join();
    }
    std::string url() const { return "https://127.0.0.1:" + std::to_string(port_) + "/secure"; }

private:
    httplib::SSLServer server_;
    std::thread thread_;
    int port_ = 0;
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

}  // namespace
