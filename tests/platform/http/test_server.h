#pragma once
// One embedded HTTP server per test binary, on 127.0.0.1 and a free port, started on first use.
// Routes: /echo (answers the request body, records the request), /status/500, /slow (answers
// after seconds), /latin1, /redirect, /account/... (plain-text form service), /NotFound, and
// two SOAP services with their descriptions (/Service.svc document/literal, /RatesWeb/Rates
// rpc/encoded).

#include <string>
#include <utility>
#include <vector>

namespace http_test {

struct Recorded {
    std::string method;
    std::string path;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;  // as received, names as sent
    std::vector<std::pair<std::string, std::string>> params;   // query (and form body) decoded

    std::string header(const std::string& name) const;  // "" when absent; any letter case
    bool hasHeader(const std::string& name) const;
    std::string param(const std::string& name) const;
};

class TestServer {
public:
    static TestServer& instance();
    int port() const { return port_; }
    std::string url(const std::string& pathAndQuery) const;
    // The last request that reached a recording route.
    Recorded last() const;

private:
    TestServer();
    int port_ = 0;
};

// A port on 127.0.0.1 where nothing listens.
int refusedPort();

// A socket that listens on 127.0.0.1 but never accepts: connections complete (the system
// queues them) and then nothing is ever read or answered.
class SilentListener {
public:
    SilentListener();
    ~SilentListener();
    SilentListener(const SilentListener&) = delete;
    SilentListener& operator=(const SilentListener&) = delete;
    int port() const { return port_; }

private:
    int socket_ = -1;
    int port_ = 0;
};

std::string fixture(const std::string& name);

}  // namespace http_test
