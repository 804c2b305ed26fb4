#include "tests/cfdi/pac/sf/sf_standin.h"

#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <deque>
#include <map>
#include <mutex>
#include <chrono>
#include <thread>

namespace sf_test {

namespace {

// A non-empty location adds a Location header to the answer.
struct Queued {
    std::string body;
    int status;
    std::string location;
};

std::mutex mutex;
std::map<std::string, std::deque<Queued>> queued;
std::vector<Request> recorded;

void serve(const httplib::Request& request, httplib::Response& response, const std::string& service) {
    // The request is recorded before any answer is chosen, so a request that gets a 404 is still
    // counted.
    std::lock_guard lock(mutex);
    recorded.push_back({request.path, request.body, request.get_header_value("Content-Type"),
                        request.get_header_value("SOAPAction"), request.get_header_value("Content_Length")});
    // Queues are keyed by service name alone, so /prod and /test of one service draw from the same
    // queue.
    auto& answers = queued[service];
    if (answers.empty()) {
        response.status = 404;
        return;
    }
    response.status = answers.front().status;
    if (!answers.front().location.empty()) response.set_header("Location", answers.front().location);
    response.set_content(answers.front().body, "text/xml; charset=utf-8");
    answers.pop_front();
}

std::string fixture(const std::string& name) {
    return std::string(ADDIN_SOURCE_DIR) + "/tests/platform/http/fixtures/" + name;
}

}  // namespace

StandIn& StandIn::instance() {
    static StandIn standIn;
    return standIn;
}

std::string StandIn::certificateFile() { return fixture("loopback_cert.pem"); }

// serveOn registers the routes, binds a free port, listens on a detached thread and waits until
// the server runs, so a test's first request is not sent before it listens.
template <class Server>
int serveOn(Server& server) {
    for (const char* mode : {"/prod", "/test"}) {
        server.Post(std::string(mode) + "/ws/services/Timbrado",
                    [](const httplib::Request& q, httplib::Response& r) { serve(q, r, "Timbrado"); });
        server.Post(std::string(mode) + "/ws/services/Utilerias",
                    [](const httplib::Request& q, httplib::Response& r) { serve(q, r, "Utilerias"); });
    }
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread([&server] { server.listen_after_bind(); }).detach();
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return port;
}

StandIn::StandIn() {
    // The requests carry the account's password and the CSD key: the service speaks HTTPS,
    // with a throwaway certificate for 127.0.0.1 that the tests trust. The same service over
    // plain HTTP records whatever would reach it there.
    static httplib::SSLServer server(fixture("loopback_cert.pem").c_str(), fixture("loopback_key.pem").c_str());
    // The servers are static so that the detached listening threads keep referring to live
    // objects.
    static httplib::Server plain;
    port_ = serveOn(server);
    plainPort_ = serveOn(plain);
}

std::string StandIn::plainAddress(bool test) const {
    return "http://127.0.0.1:" + std::to_string(plainPort_) + (test ? "/test" : "/prod");
}

std::string StandIn::address(bool test) const {
    return "https://127.0.0.1:" + std::to_string(port_) + (test ? "/test" : "/prod");
}

// Answers are taken first in, first out, one for each request to that service.
void StandIn::answer(const std::string& service, std::string body, int status) {
    std::lock_guard lock(mutex);
    queued[service].push_back({std::move(body), status, {}});
}

void StandIn::redirect(const std::string& service, std::string location, int status) {
    std::lock_guard lock(mutex);
    queued[service].push_back({{}, status, std::move(location)});
}

std::vector<Request> StandIn::requests() const {
    // The record is copied under the lock, so the caller's vector cannot change while the servers
    // handle later requests.
    std::lock_guard lock(mutex);
    return recorded;
}

void StandIn::reset() {
    std::lock_guard lock(mutex);
    queued.clear();
    recorded.clear();
}

int refusedPort() {
    // A port the system just handed out and took back: bound for a moment, never listened on.
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose the port, and getsockname reads back which one was assigned.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    ::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(socket);
    return ntohs(address.sin_port);
}

}  // namespace sf_test
