#pragma once
// A stand-in for the maker's CFDI account service, listening on 127.0.0.1 only: it answers the
// account-settings request with the plain-text "key=value|" pairs configured for each business
// entity, at the primary path and at the fallback server's path alike, and writes down every
// request it receives. An entity without configured pairs gets an empty answer, as the real
// service gives for an unknown account.

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace standins {

class AccountService {
public:
    struct Request {
        std::string method;
        std::string path;
        std::string query;  // as received, without the "?"
        std::string contentType;
        std::string body;
    };

    // The answer text of each BusinessEntityID.
    explicit AccountService(std::map<std::string, std::string> answers = {});
    ~AccountService();
    AccountService(const AccountService&) = delete;
    AccountService& operator=(const AccountService&) = delete;

    // Binds 127.0.0.1 on the port (0: any free port) and serves on a thread of its own; the
    // port bound. Raises std::runtime_error when the port cannot be bound.
    int start(int port = 0);
    void stop();
    // "http://127.0.0.1:<port>".
    std::string address() const;

    void setAnswer(const std::string& businessEntityId, std::string answer);
    // Appends one line per request ("POST /path?query") to the file as it arrives.
    void setLogFile(std::string path);
    std::vector<Request> requests() const;
    void clearRequests();

    // Reads "<BusinessEntityID> <answer>" lines ("#" starts a comment line).
    static std::map<std::string, std::string> readAnswers(const std::string& text);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace standins
