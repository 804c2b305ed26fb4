#pragma once
// The HTTP server every stand-in listens with: on 127.0.0.1 only, on a thread of its own, in
// plain HTTP or, given a certificate and its key (PEM files), in HTTPS.

#include <httplib.h>

#include <memory>
#include <string>
#include <thread>

namespace standins {

class LoopbackServer {
public:
    explicit LoopbackServer(const std::string& certificateFile = {}, const std::string& keyFile = {});
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    // Where the stand-in sets its routes, before start.
    httplib::Server& routes() { return *server_; }
    // A route for POSTs of a web form page, which takes a form body of any size as a web server's
    // form pages do (the HTTP library's own routes refuse form bodies above 8 kB): the handler gets
    // the request with its whole body and the body's fields among its parameters.
    void postForm(const std::string& pattern, httplib::Server::Handler handler);

    // Binds 127.0.0.1 on the port (0: any free port) and serves; the port bound. Raises
    // std::runtime_error when the port cannot be bound or the certificate not read.
    int start(int port = 0);
    void stop();
    // "http://127.0.0.1:<port>" or "https://...".
    std::string address() const;

private:
    std::unique_ptr<httplib::Server> server_;
    bool tls_ = false;
    std::thread thread_;
    int port_ = 0;
};

}  // namespace standins
