#pragma once
// A stand-in for the maker's CFDI account service, listening on 127.0.0.1 only (in HTTPS when
// given a certificate and key). It answers, at
// the primary paths ("/<Page>.aspx") and at the fallback server's ("/cfd/<Page>.asp") alike:
//   GetBusinessEntityInfo  the "key=value|" pairs configured for the business entity (an
//                          entity without pairs gets an empty answer, as an unknown account does)
//   GetDocumentCFDID       "DocumentCFDID=<n>": one identifier per entity, kind and document,
//                          the same one when asked again (empty for an unknown entity)
//   SetDocumentStatus      "1" (accepted)
//   CFDResponseMessage     an empty answer (accepted; primary path only, as the service has it)
// Any other page gets 404. Every request is written down.

#include <functional>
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

    // The account-settings answer of each BusinessEntityID; with a certificate and key file
    // (PEM) it serves HTTPS, else plain HTTP.
    explicit AccountService(std::map<std::string, std::string> answers = {}, const std::string& certificateFile = {},
                            const std::string& keyFile = {});
    ~AccountService();
    AccountService(const AccountService&) = delete;
    AccountService& operator=(const AccountService&) = delete;

    // Binds 127.0.0.1 on the port (0: any free port) and serves on a thread of its own; the
    // port bound. Raises std::runtime_error when the port cannot be bound.
    int start(int port = 0);
    void stop();
    // "http://127.0.0.1:<port>" or "https://...".
    std::string address() const;

    void setAnswer(const std::string& businessEntityId, std::string answer);
    // From now on the primary pages ("/<Page>.aspx") answer with this HTTP status and body, as a
    // failing server does; the fallback pages answer as before. Status 0 ends it.
    void failPrimary(int status, std::string body = {});
    // From the `call`-th request of the account settings on (counted from 1, the primary and the
    // fallback pages alike, from now), the settings pages answer with this HTTP status, as a
    // service that fails in the middle of a run does. Call 0 ends it.
    void failSettingsFrom(int call, int status);
    // Runs on the server's thread when a document's status report (SetDocumentStatus) has
    // arrived, before it is answered: the caller is then past that document's last step. An empty
    // function ends it.
    void onDocumentStatus(std::function<void()> hook);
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
