#include <iconv.h>

#include <algorithm>
#include <cctype>

#include "platform/automation/error.h"
#include "platform/http/request.h"

namespace http {

namespace {

bool sameText(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// The charset parameter of a Content-Type value, lower-cased; empty when there is none.
std::string charsetOf(std::string_view contentType) {
    std::string lower(contentType);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    size_t at = lower.find("charset=");
    if (at == std::string::npos) return {};
    std::string value = lower.substr(at + 8);
    value = value.substr(0, value.find(';'));
    value.erase(std::remove_if(value.begin(), value.end(), [](char c) { return c == '"' || c == '\'' || std::isspace(static_cast<unsigned char>(c)); }),
                value.end());
    return value;
}

// Converts with the C library; bytes that do not convert become "?".
std::string toUtf8(const std::string& bytes, const std::string& charset) {
    iconv_t cd = iconv_open("UTF-8", charset.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) return bytes;  // an unknown charset: take the bytes as they are
    std::string out;
    char buffer[4096];
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    while (inLeft > 0) {
        char* outPtr = buffer;
        size_t outLeft = sizeof buffer;
        size_t done = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        out.append(buffer, outPtr - buffer);
        if (done == static_cast<size_t>(-1) && errno != E2BIG) {
            out += '?';
            ++in;
            --inLeft;
        }
    }
    iconv_close(cd);
    return out;
}

}  // namespace

std::optional<std::string> Response::header(std::string_view name) const {
    for (const auto& [key, value] : headers)
        if (sameText(key, name)) return value;
    return std::nullopt;
}

std::string Response::text() const {
    std::string charset = charsetOf(header("Content-Type").value_or(""));
    std::string_view raw(body);
    if (raw.substr(0, 3) == "\xEF\xBB\xBF") return std::string(raw.substr(3));
    if (raw.substr(0, 2) == "\xFF\xFE") return toUtf8(std::string(raw.substr(2)), "UTF-16LE");
    if (raw.substr(0, 2) == "\xFE\xFF") return toUtf8(std::string(raw.substr(2)), "UTF-16BE");
    if (charset.empty() || charset == "utf-8" || charset == "utf8") return body;
    return toUtf8(body, charset);
}

bool TransportError::requestNeverLeft() const {
    switch (kind) {
    case TransportErrorKind::InvalidUrl:
    case TransportErrorKind::CannotResolve:
    case TransportErrorKind::CannotConnect:
    case TransportErrorKind::Tls:
    case TransportErrorKind::HandshakeCut:
    case TransportErrorKind::NotSecure: return true;
    default: return false;
    }
}

TransportFailure::TransportFailure(TransportError error)
    : automation::AutomationError(error.number, error.message), error_(std::move(error)) {}

TransportFailure::~TransportFailure() = default;

bool requestNeverLeft(const std::exception& failure) {
    const auto* transport = dynamic_cast<const TransportFailure*>(&failure);
    return transport && transport->error().requestNeverLeft();
}

void Response::raiseOnTransportError() const {
    if (!error) return;
    TransportFailure failure(error);
    // The exchange's own refusals say in Spanish what was not sent and why; any other failure
    // names the address, whose server (never its query) the clerk's words name.
    if (error.kind == TransportErrorKind::NotSecure || error.kind == TransportErrorKind::RedirectRefused)
        failure.saidForTheClerk();
    else
        failure.about(url);
    throw failure;
}

std::string Response::failure() const {
    if (error) return error.message;
    if (!httpError()) return {};
    return "El servidor respondió con el estado HTTP " + std::to_string(status) +
           (statusText.empty() ? std::string() : " (" + statusText + ")");
}

void Response::raiseOnFailure() const {
    raiseOnTransportError();
    if (httpError()) automation::raise(HttpStatusError, failure());
}

}  // namespace http
