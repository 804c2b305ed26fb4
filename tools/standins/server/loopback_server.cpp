/*
 * Wraps one httplib server, an SSLServer when a certificate is given, bound to 127.0.0.1. Routes
 * must be set before start, which binds, runs the accept loop on its own thread and waits until it
 * runs; stop ends the loop and joins.
 */
#include "tools/standins/server/loopback_server.h"

#include <chrono>
#include <stdexcept>

namespace standins {

LoopbackServer::LoopbackServer(const std::string& certificateFile, const std::string& keyFile)
    : tls_(!certificateFile.empty()) {
    if (tls_) {
        auto server = std::make_unique<httplib::SSLServer>(certificateFile.c_str(), keyFile.c_str());
        if (!server->is_valid()) throw std::runtime_error("cannot read the certificate " + certificateFile);
        server_ = std::move(server);
    } else {
        server_ = std::make_unique<httplib::Server>();
    }
}

LoopbackServer::~LoopbackServer() { stop(); }

int LoopbackServer::start(int port) {
    // bind_to_port gives only a bool, so failure maps to -1 and one check covers both paths;
    // start(0) returns whatever port the system picked.
    port_ = port == 0 ? server_->bind_to_any_port("127.0.0.1") : (server_->bind_to_port("127.0.0.1", port) ? port : -1);
    if (port_ <= 0) throw std::runtime_error("cannot listen on 127.0.0.1:" + std::to_string(port));
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // Stopping a server whose loop has not begun would leave the loop waiting for ever.
    while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return port_;
}

void LoopbackServer::stop() {
    // Nothing started, or already stopped: the destructor may call stop again harmlessly.
    if (!thread_.joinable()) return;
    server_->stop();
    thread_.join();
}

void LoopbackServer::postForm(const std::string& pattern, httplib::Server::Handler handler) {
    server_->Post(pattern, [handler](const httplib::Request& request, httplib::Response& response,
                                     const httplib::ContentReader& read) {
        // A copy, since the body arrives through the content reader, not in request.body.
        httplib::Request whole = request;
        read([&whole](const char* data, std::size_t length) {
            whole.body.append(data, length);
            return true;
        });
        // A prefix test, so a trailing "; charset=UTF-8" still matches.
        if (whole.get_header_value("Content-Type").rfind("application/x-www-form-urlencoded", 0) == 0)
            httplib::detail::parse_query_text(whole.body, whole.params);
        handler(whole, response);
    });
}

std::string LoopbackServer::address() const {
    return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_);
}

}  // namespace standins
