/*
 * Turns a libcurl result code and its message into a TransportError that keeps the raw code and
 * adds a kind and an HRESULT-style number. transportError chooses both by the code: most codes map
 * directly, and a TLS connect error is split according to its message. redirectRefused and
 * notSecure build the exchange's own refusals with a fixed code and number. Codes not listed in
 * the switch become kind Other with the generic failure number.
 */
#include "platform/http/transport_error.h"

#include <curl/curl.h>

#include <cstdint>

namespace http {

namespace {

// The original's request object raised its system errors as HRESULTs of the Win32 facility.
int fromWin32(std::uint32_t code) { return static_cast<int>(0x80070000u | code); }

// Win32 error numbers that fromWin32 places under the Win32 facility; Timeout, for instance,
// becomes 0x80072EE2.
constexpr std::uint32_t Timeout = 12002;
constexpr std::uint32_t InvalidUrl = 12005;
constexpr std::uint32_t NameNotResolved = 12007;
constexpr std::uint32_t CannotConnect = 12029;
constexpr std::uint32_t ConnectionError = 12030;
constexpr std::uint32_t RedirectFailed = 12156;
constexpr std::uint32_t SecureFailure = 12175;
// Used as it stands, without fromWin32.
constexpr int GenericFailure = -2147467259;  // E_FAIL

// The transfer library's words for a secure channel whose peer went away before it was set up.
bool cutDuringHandshake(const std::string& message) {
    // Case-sensitive substring search in libcurl's error text; the first phrase found settles the
    // match.
    for (const char* words : {"SSL_ERROR_SYSCALL", "reset by peer", "unexpected eof", "Connection reset",
                              "Broken pipe", "Connection was reset"})
        if (message.find(words) != std::string::npos) return true;
    return false;
}

}  // namespace

// `code` always keeps the libcurl code; `kind` and `number` follow from the switch below.
TransportError transportError(int curlCode, std::string message) {
    TransportError error;
    error.code = curlCode;
    error.message = std::move(message);
    switch (static_cast<CURLcode>(curlCode)) {
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
        error.kind = TransportErrorKind::InvalidUrl;
        error.number = fromWin32(InvalidUrl);
        break;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        error.kind = TransportErrorKind::CannotResolve;
        error.number = fromWin32(NameNotResolved);
        break;
    case CURLE_COULDNT_CONNECT:
        error.kind = TransportErrorKind::CannotConnect;
        error.number = fromWin32(CannotConnect);
        break;
    case CURLE_OPERATION_TIMEDOUT:
        error.kind = TransportErrorKind::Timeout;
        error.number = fromWin32(Timeout);
        break;
    // A TLS connect error whose text matches none of the phrases falls through and is treated as a
    // certificate or TLS failure.
    case CURLE_SSL_CONNECT_ERROR:
        // The peer that closes the connection during the handshake (SSL_ERROR_SYSCALL, a reset, an
        // end of stream) cut it; it said nothing of a certificate. No request had left yet.
        if (cutDuringHandshake(error.message)) {
            error.kind = TransportErrorKind::HandshakeCut;
            error.number = fromWin32(ConnectionError);
            break;
        }
        [[fallthrough]];
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ENGINE_INITFAILED:
        error.kind = TransportErrorKind::Tls;
        error.number = fromWin32(SecureFailure);
        break;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
        error.kind = TransportErrorKind::ConnectionLost;
        error.number = fromWin32(ConnectionError);
        break;
    // The kind stays Other here. redirectRefused shares this code and number, so only kind
    // RedirectRefused tells a refused redirect apart from too many redirects.
    case CURLE_TOO_MANY_REDIRECTS:
        error.kind = TransportErrorKind::Other;
        error.number = fromWin32(RedirectFailed);
        break;
    default:
        error.kind = TransportErrorKind::Other;
        error.number = GenericFailure;
        break;
    }
    return error;
}

TransportError redirectRefused(std::string message) {
    TransportError error;
    error.kind = TransportErrorKind::RedirectRefused;
    error.code = CURLE_TOO_MANY_REDIRECTS;
    error.number = fromWin32(RedirectFailed);
    error.message = std::move(message);
    return error;
}

// The code is CURLE_UNSUPPORTED_PROTOCOL, but the number is the secure-failure one rather than the
// invalid-address number transportError gives that code.
TransportError notSecure(std::string message) {
    TransportError error;
    error.kind = TransportErrorKind::NotSecure;
    error.code = CURLE_UNSUPPORTED_PROTOCOL;
    error.number = fromWin32(SecureFailure);
    error.message = std::move(message);
    return error;
}

}  // namespace http
