#pragma once
// Stand-ins for the two certification providers, listening on 127.0.0.1 only, speaking their
// wire formats:
//   Solución Factible: SOAP POSTs to ".../ws/services/Timbrado" ("timbrar", "cancelar") and
//     ".../ws/services/Utilerias" ("generarManifiesto": a manifest PDF for the issuer;
//     "registraFirmaManifiesto": accepted when the signature sent is the certificate's over the
//     manifest last handed out for that RFC); a path under "/test/" answers with the test paths
//     of the service, any other with production's.
//   MySuite: SOAP "RequestTransaction" POSTs to any path: "TIMBRAR" (stamp-only: the stamp
//     complement of the sealed CFDI sent), "CONVERT_NATIVE_XML" (full service: a new document
//     for every native invoice sent, its CFDI stamped, with its printed page and PDF),
//     "LOOKUP_ISSUED_INTERNAL_ID" and "LOOKUP_ISSUED_BATCH_AND_SERIAL" (the documents the full
//     service issued under that internal number, or batch and serial), "GET_DOCUMENT" (the files
//     of a UUID this stand-in stamped, or of a batch and serial it issued), "CANCEL_XML".
// Stamp requests take their answers from a script, in turn (the last one repeated): success,
// refusal, success without the QR code, a SOAP fault (nothing stamped), a connection closed
// before the answer (with the stamp not made, or made and kept, as a PAC that committed it before
// the connection dropped), or a hostile answer (a small document of nested entities that would
// expand to gigabytes). As the real PACs do, a sealed CFDI text stamped before is answered
// "previously stamped", whatever the script says unless it drops the connection: Solución
// Factible with status 307 and the stamp it gave; MySuite's stamp-only service with a failed
// result, code 307, "CFDI previamente timbrado" and the complement it gave. The full service's
// lookups can be made to fail ("Servicio no disponible"), the stand-in can refuse connections as
// a service that is down does, and a stamp's answer can be held back before it goes out. The full
// service can issue a request late: it receives it, the connection drops a moment later with no
// answer, and the document is issued some seconds after receipt (its lookups find nothing until
// then), as a slow PAC behind a link that drops. Every
// request is written down (operation, the account it came with, never a password, and for a
// stamp the UUID given).

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tools/standins/pac_services/full_service.h"

namespace standins {

enum class StampAnswer {
    Success,
    Refusal,
    SuccessWithoutQrCode,
    SoapFault,
    DropConnection,
    StampThenDrop,
    NestedEntities,
    // The full service: the connection dropped before any answer, the document issued later
    // (setLateIssue); any other service stamps and drops.
    IssueLateThenDrop
};

// One MySuite answer: the fields of its Response ("Identifier/..." go into Identifier, in the
// order given) and its three data elements, put in as they stand.
struct MySuiteAnswer {
    std::vector<std::pair<std::string, std::string>> response;
    std::string data1 = {}, data2 = {}, data3 = {};
};
// The SOAP envelope of a "RequestTransaction" answer in the service's namespace.
std::string mySuiteEnvelope(const std::string& serviceNamespace, const MySuiteAnswer& answer);

class PacService {
public:
    enum class Protocol { SolucionFactible, MySuite };

    struct Request {
        std::string path;
        std::string operation;  // "timbrar", "cancelar", "TIMBRAR", "GET_DOCUMENT", ...
        std::string account;    // SF: the user; MySuite: "<Requestor> <Entity>"
        // The UUID of a cancellation or file request or the one a stamp gave, the RFC of a
        // manifest, else "".
        std::string argument;
    };

    // With a certificate and key file (PEM) it serves HTTPS, else plain HTTP.
    explicit PacService(Protocol protocol, std::string certificateFile = {}, std::string keyFile = {});
    ~PacService();
    PacService(const PacService&) = delete;
    PacService& operator=(const PacService&) = delete;

    // Binds 127.0.0.1 on the port (0: any free port) and serves on a thread of its own; the port
    // bound. Raises std::runtime_error when the port cannot be bound.
    int start(int port = 0);
    void stop();
    // "http://127.0.0.1:<port>" or "https://...".
    std::string address() const;

    void setStampAnswers(std::vector<StampAnswer> answers);
    // Lookups (MySuite's "LOOKUP_ISSUED_...") answered with a failed result, or as they are.
    void refuseLookups(bool refuse);
    // Stops listening, so that a connection is refused, or listens again on the same port.
    void refuseConnections(bool refuse);
    // Runs on the server's thread when a stamp request has arrived, before it is answered (a test
    // takes the host database from the host there, say); other requests are served meanwhile. An
    // empty function ends it.
    void onStampRequest(std::function<void()> hook);
    // Runs on the server's thread once the answer to a stamp request is decided (a stamp given and
    // kept, whatever the script says of its delivery) and before it goes out, outside the
    // stand-in's lock: a test holds one answer back there while other requests are served.
    // `turn` counts the stamp requests from 0 (setStampAnswers starts it again). An empty
    // function ends it.
    void onStampAnswer(std::function<void(std::size_t turn)> hook);
    // For IssueLateThenDrop: the connection drops `dropAfter` after the request is received, and
    // the document is issued `issueAfter` after it (1 s and 3 s unless set).
    void setLateIssue(std::chrono::milliseconds issueAfter, std::chrono::milliseconds dropAfter);
    // Whether `count` documents were issued late by now, waiting for them at most `limit`.
    bool awaitLateIssues(std::size_t count, std::chrono::milliseconds limit) const;
    // What MySuite's full service seals the CFDIs it makes with; without it their seal
    // attributes are empty. Raises std::exception when a file cannot be read.
    void setIssuerSeal(const IssuerSeal& seal);
    // Appends one line per request ("<operation> <account> <argument>") to the file, once it is
    // answered.
    void setLogFile(std::string path);
    std::vector<Request> requests() const;
    // The requests that asked for a stamp.
    std::vector<Request> stampRequests() const;
    void clearRequests();
    // The next stamp it makes carries this UUID (a PAC that answered with a stamp it gave another
    // text, say), once; the ones after it new UUIDs again.
    void giveUuidNext(std::string uuid);
    // Forgets every document it issued and every stamp it gave: the sales that come next are new
    // to it.
    void forgetDocuments();

    // Words separated by blanks or line breaks: "success", "refusal", "no-qrcode", "fault",
    // "drop", "stamp-drop", "nested-entities", "late-drop".
    static std::vector<StampAnswer> readStampAnswers(const std::string& text);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace standins
