#pragma once
// A stand-in of the Solución Factible service on 127.0.0.1 over HTTPS, one per test binary: each of its
// two services ("Timbrado", "Utilerias") under "/prod/ws/services/" and "/test/ws/services/"
// gives the answers the test queued (else an empty 404) and records every request.

#include <string>
#include <vector>

namespace sf_test {

struct Request {
    std::string path;
    std::string body;
    std::string contentType;
    std::string soapAction;
    std::string contentLength;  // the service's own "Content_Length" header
};

class StandIn {
public:
    static StandIn& instance();
    // "https://127.0.0.1:<port>/prod" or ".../test".
    std::string address(bool test) const;
    // The same service over plain HTTP ("http://127.0.0.1:<other port>/prod"); its requests are
    // recorded with the others.
    std::string plainAddress(bool test) const;
    // The certificate the stand-in presents, to be trusted through http::setCaBundle.
    static std::string certificateFile();
    // Queues the next answer of the service ("Timbrado" or "Utilerias").
    void answer(const std::string& service, std::string body, int status = 200);
    // Queues a redirect to `location` as the next answer of the service.
    void redirect(const std::string& service, std::string location, int status = 307);
    std::vector<Request> requests() const;
    void reset();

private:
    StandIn();
    int port_ = 0;
    int plainPort_ = 0;
};

// A port on 127.0.0.1 where nothing listens.
int refusedPort();

}  // namespace sf_test
