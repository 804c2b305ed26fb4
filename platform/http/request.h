#pragma once
// One synchronous HTTP exchange, as the original's HTTP request objects made it: a method, an
// address, headers and a body out; a status, headers and a body back. A failure to reach the
// server or to get its answer (no such host, refused, timed out, a certificate that does not
// verify) is a transport error in the response, distinct from an HTTP error status: a 500
// answer is an answer.
//
// TLS certificates are always verified against the system's authorities, or against the
// bundle named by setCaBundle / ADDIN_HTTP_CA_BUNDLE (tests and local stand-ins); there is no
// way to turn verification off. Requests go straight to the server, never through a proxy.
//
// Redirects: a redirect from https:// to http:// is never followed, and a request that carries
// a body (POST, PUT...) or secrets follows a redirect only to the same scheme, host and port;
// any other redirect ends the exchange with a RedirectRefused transport error and nothing is
// sent to the new address. 301, 302 and 303 turn a POST into a GET without body; 307 and 308
// repeat the request as it was.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/automation/error.h"
#include "platform/automation/variant.h"

namespace http {

using Headers = std::vector<std::pair<std::string, std::string>>;

// How long a request waits for its answer unless its caller says otherwise, in milliseconds:
// 240 s, as the original's request objects. A test shortens it with ADDIN_HTTP_ANSWER_WAIT_SECONDS
// (tests/support/fault_points.md); no installation sets it. What is judged from how long a desk
// waits for a PAC's answer (desk_claim.h) follows it.
int answerWaitMs();

// The four time-outs of the original's request object, in milliseconds: resolving the host
// name, connecting, sending the request (the longest pause between two pieces of it) and
// receiving the answer (the longest wait for the next piece). Zero or less waits without limit.
struct Timeouts {
    int resolve = 240000;
    int connect = 240000;
    int send = 240000;
    int receive = answerWaitMs();
};

enum class TransportErrorKind {
    None,
    InvalidUrl,
    CannotResolve,
    CannotConnect,
    Timeout,
    Tls,           // the secure channel refused: a certificate that does not verify, no common cipher
    HandshakeCut,  // the server closed the connection while the secure channel was being set up
    ConnectionLost,
    RedirectRefused,  // a redirect the rules above do not allow: the new address got nothing
    NotSecure,        // a request carrying secrets to an address that is not https://: nothing was sent
    Other
};

struct TransportError {
    TransportErrorKind kind = TransportErrorKind::None;
    int code = 0;          // the transfer library's own code
    int number = 0;        // the error number the original's request object raised for it
    std::string message;   // the transfer library's description
    explicit operator bool() const { return kind != TransportErrorKind::None; }
    // No byte of the request reached the server: the name did not resolve, no connection was
    // made (refused, unreachable), the address was refused before any connection, or the
    // secure channel was never set up. A time-out or a connection lost says nothing of it.
    bool requestNeverLeft() const;
};

// A transport error raised: the automation error of the original's request object (its number
// and the message) that still tells what became of the request.
class TransportFailure : public automation::AutomationError {
public:
    explicit TransportFailure(TransportError error);
    ~TransportFailure() override;
    const TransportError& error() const noexcept { return error_; }

private:
    TransportError error_;
};

// Whether a failure is a transport error whose request never left (see requestNeverLeft).
bool requestNeverLeft(const std::exception& failure);

struct Request {
    std::string method = "POST";
    std::string url;  // http:// or https://
    Headers headers;  // sent as given, in order; the transfer sets Host and Content-Length
    std::string body;
    Timeouts timeouts;
    // The request carries a private key, a password or a certificate, or its answer does (an
    // account's credentials): it is only sent over HTTPS (verified), and any other address is
    // refused before a connection is made.
    bool carriesSecrets = false;
};

struct Response {
    int status = 0;          // 0 when there was no answer
    std::string statusText;  // the reason phrase of the status line
    Headers headers;         // of the final answer, after redirects
    std::string body;        // the bytes as received
    std::string url;         // the address that answered
    TransportError error;

    // A header by name, any letter case; the first when repeated.
    std::optional<std::string> header(std::string_view name) const;
    // The body as UTF-8 text, decoded by the charset of its Content-Type (or its byte-order
    // mark); UTF-8 when neither says.
    std::string text() const;
    automation::Bytes bytes() const { return automation::Bytes(body.begin(), body.end()); }
    // Raises the transport error as a TransportFailure (its number and message); does nothing
    // when the server answered, whatever the status.
    void raiseOnTransportError() const;

    // Three outcomes: a transport error (no answer), an HTTP error (the server answered with a
    // status outside 200-299) and an answer.
    bool httpError() const { return !error && (status < 200 || status > 299); }
    bool ok() const { return !error && !httpError(); }
    // For a message: the transport error's message, or the HTTP status with its reason
    // phrase; "" when ok().
    std::string failure() const;
    // Raises the transport error as raiseOnTransportError does, and an HTTP error status as an
    // AutomationError numbered HttpStatusError whose description is failure().
    void raiseOnFailure() const;
};

inline constexpr int HttpStatusError = -2147467259;  // E_FAIL

// One exchange; never raises for transport failures (see Response::error).
Response send(const Request& request);
Response post(std::string url, std::string body = {}, Headers headers = {}, Timeouts timeouts = {});
Response get(std::string url, Headers headers = {}, Timeouts timeouts = {});

// What a request runs while it waits for its answer, on the thread that sent it, each piece of
// work about once every `every`: services of higher layers, each added once at start (the
// stamping run keeps its claims on documents alive while a request is out; its progress window
// answers the clerk's Cancel). The work must not raise.
void addWhileWaiting(void (*work)(), std::chrono::milliseconds every);

// Trust the certificates of this PEM file instead of the system's authorities (tests and local
// stand-ins with their own certificates). Verification itself stays on. An empty name goes
// back to the environment variable ADDIN_HTTP_CA_BUNDLE, and to the system's store when that
// is unset.
void setCaBundle(std::string pemFile);

}  // namespace http
