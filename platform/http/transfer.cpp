// One exchange through libcurl, driven step by step so that the four time-outs of the original
// (resolve, connect, send, receive) can each be watched on their own.

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "platform/http/request.h"
#include "platform/http/transport_error.h"

namespace http {

namespace {

using Clock = std::chrono::steady_clock;

// Path set by setCaBundle and guarded by caMutex; when it is not empty it wins over the
// ADDIN_HTTP_CA_BUNDLE environment variable.
std::mutex caMutex;
std::string caOverride;

// A callback to run on the sending thread while an exchange waits; `every` is the least gap
// between two runs of it.
struct WhileWaiting {
    void (*work)();
    Clock::duration every;
};
// Callbacks registered by addWhileWaiting; this file only appends to the list and never removes
// from it.
std::mutex whileWaitingMutex;
std::vector<WhileWaiting> whileWaiting;

// Hands back a copy taken under the lock, so the exchange loop runs the callbacks without holding
// the mutex. A callback registered during an exchange first runs in the next exchange.
std::vector<WhileWaiting> worksWhileWaiting() {
    std::lock_guard lock(whileWaitingMutex);
    return whileWaiting;
}

// Read once per exchange: the override first, then the environment variable. An empty result
// leaves libcurl's default certificate store in place, because exchangeOnce then sets no CAINFO.
std::string caBundle() {
    std::lock_guard lock(caMutex);
    if (!caOverride.empty()) return caOverride;
    const char* variable = std::getenv("ADDIN_HTTP_CA_BUNDLE");
    return variable ? variable : "";
}

// curl_global_init must run once per process before any handle is made; call_once makes concurrent
// first sends run it exactly once.
void ensureInitialised() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool hasScheme(std::string_view url, std::string_view scheme) {
    if (url.size() < scheme.size()) return false;
    for (size_t i = 0; i < scheme.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
    return true;
}

// Header names compare without regard to case, so a caller's "content-type" suppresses the
// blanking of Content-Type further down.
bool hasHeader(const Headers& headers, std::string_view name) {
    return std::any_of(headers.begin(), headers.end(), [&](const auto& h) {
        return h.first.size() == name.size() &&
               std::equal(h.first.begin(), h.first.end(), name.begin(), [](char a, char b) {
                   return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
               });
    });
}

std::string upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Strips spaces, tabs, CR and LF from both ends; text made only of these gives an empty string.
std::string trim(std::string_view s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string_view::npos) return {};
    size_t e = s.find_last_not_of(" \t\r\n");
    return std::string(s.substr(b, e - b + 1));
}

// Gathers the answer from libcurl's callbacks. lastReceived stays at the default time point until
// the first header or body byte arrives, and PhaseWatch reads that default as "nothing heard yet".
struct Transfer {
    Response response;
    Clock::time_point lastReceived{};

    // libcurl calls this once per header line, CRLF included, and also for the status line of
    // every answer in the exchange. Returning anything other than size * count would make libcurl
    // abort the transfer.
    static size_t onHeader(char* data, size_t size, size_t count, void* self) {
        auto* t = static_cast<Transfer*>(self);
        std::string_view line(data, size * count);
        t->lastReceived = Clock::now();
        if (line.rfind("HTTP/", 0) == 0) {
            // A new answer (a redirect or an interim one came before): start over.
            t->response.headers.clear();
            size_t first = line.find(' ');
            size_t second = first == std::string_view::npos ? first : line.find(' ', first + 1);
            if (first != std::string_view::npos) {
                // Takes the three characters after the first space: "HTTP/1.1 404 Not Found\r\n"
                // gives 404 and, after trimming, "Not Found". "HTTP/2 200\r\n" has no second
                // space, so statusText stays empty.
                t->response.status = std::atoi(std::string(line.substr(first + 1, 3)).c_str());
                t->response.statusText = second == std::string_view::npos ? "" : trim(line.substr(second + 1));
            }
        } else if (size_t colon = line.find(':'); colon != std::string_view::npos) {
            // Lines without a colon are skipped, such as the blank line that ends the headers.
            // Name and value are both trimmed, so "X-A:  b\r\n" is stored as ("X-A", "b").
            t->response.headers.emplace_back(trim(line.substr(0, colon)), trim(line.substr(colon + 1)));
        }
        return size * count;
    }

    // Every body chunk is appended whole; returning the full count tells libcurl the data was
    // taken.
    static size_t onBody(char* data, size_t size, size_t count, void* self) {
        auto* t = static_cast<Transfer*>(self);
        t->lastReceived = Clock::now();
        t->response.body.append(data, size * count);
        return size * count;
    }
};

// Watches the phases after name resolution and connection (which libcurl limits itself).
class PhaseWatch {
public:
    // start_ is taken when the watch is built, right after the handle joins the multi handle, so
    // the resolve limit counts from just before the first perform.
    PhaseWatch(CURL* easy, const Timeouts& limits, curl_off_t bodySize, const Transfer& transfer)
        : easy_(easy), limits_(limits), bodySize_(bodySize), transfer_(transfer), start_(Clock::now()) {}

    // The phase whose time-out has run out, or nullptr.
    const char* expired() {
        // The *_TIME_T values are microseconds since the transfer started and stay 0 until their
        // phase has finished. SIZE_UPLOAD_T is the count of body bytes sent so far.
        auto now = Clock::now();
        curl_off_t resolved = 0, connected = 0, sending = 0, uploaded = 0;
        curl_easy_getinfo(easy_, CURLINFO_NAMELOOKUP_TIME_T, &resolved);
        curl_easy_getinfo(easy_, CURLINFO_CONNECT_TIME_T, &connected);
        curl_easy_getinfo(easy_, CURLINFO_PRETRANSFER_TIME_T, &sending);
        curl_easy_getinfo(easy_, CURLINFO_SIZE_UPLOAD_T, &uploaded);
        bool heard = transfer_.lastReceived != Clock::time_point{};
        // Nothing resolved, connected or heard yet means the name is still being looked up. A
        // limit of 0 or less turns the resolve check off, and the same holds for send and receive.
        if (resolved == 0 && connected == 0 && sending == 0 && !heard) {
            return limits_.resolve > 0 && now - start_ > std::chrono::milliseconds(limits_.resolve) ? "resolve" : nullptr;
        }
        // Resolved but neither sending nor answered means still connecting.
        // CURLOPT_CONNECTTIMEOUT_MS bounds this phase, so no phase is reported here.
        if (sending == 0 && uploaded == 0 && !heard) return nullptr;  // connecting: the transfer's own limit applies
        // uploaded_ starts at -1, so the first call past connecting always lands here. After that,
        // each rise in uploaded bytes restarts the idle clock, which makes the send limit a limit
        // on stalls rather than on total sending time.
        if (!started_ || uploaded != uploaded_) {
            started_ = true;
            uploaded_ = uploaded;
            lastActivity_ = now;
        }
        // Once the body has gone, only the answer is waited for (a redirect sends no body again).
        if (!sent_ && uploaded < bodySize_)
            return limits_.send > 0 && now - lastActivity_ > std::chrono::milliseconds(limits_.send) ? "send" : nullptr;
        // sent_ latches, so a later exchange phase never returns to the send check. The idle clock
        // restarts here so that the receive wait counts from the moment the body finished.
        if (!sent_) {
            sent_ = true;
            lastActivity_ = now;
        }
        // The receive limit measures idle time since the later of body completion and the last
        // byte received. With receive 30000 and the last byte 31 s ago, the result is "receive".
        lastActivity_ = std::max(lastActivity_, transfer_.lastReceived);
        return limits_.receive > 0 && now - lastActivity_ > std::chrono::milliseconds(limits_.receive) ? "receive" : nullptr;
    }

    // Counts from start_ and is used only in the time-out message.
    long long elapsedMs() const {
        return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start_).count();
    }

private:
    CURL* easy_;
    Timeouts limits_;
    curl_off_t bodySize_;
    const Transfer& transfer_;
    Clock::time_point start_;
    Clock::time_point lastActivity_{};
    curl_off_t uploaded_ = -1;
    bool started_ = false;
    bool sent_ = false;
};

// libcurl's connect time-out takes in name resolution, so the two limits are added: resolve 5000
// and connect 10000 give 15000 ms. A connect limit is only applied when a resolve limit is also
// set; otherwise NoLimit, 86,400,000 ms, is used.
long connectLimit(const Timeouts& t) {
    // libcurl counts resolving within its connect time, so the connect limit covers both.
    constexpr long NoLimit = 24L * 3600 * 1000;
    if (t.connect <= 0) return NoLimit;
    return t.resolve > 0 ? static_cast<long>(t.resolve) + t.connect : NoLimit;
}

}  // namespace

// An empty path clears the override and falls back to the environment variable. The change applies
// to exchanges that start after this call.
void setCaBundle(std::string pemFile) {
    std::lock_guard lock(caMutex);
    caOverride = std::move(pemFile);
}

// The callback stays registered for the rest of the process and runs on whichever thread is doing
// an exchange.
void addWhileWaiting(void (*work)(), std::chrono::milliseconds every) {
    std::lock_guard lock(whileWaitingMutex);
    whileWaiting.push_back({work, every});
}

namespace {

// One exchange with one address: redirects are not followed here. `location` receives the
// absolute address a redirect answer points to.
Response exchangeOnce(const Request& request, std::string& location) {
    Transfer transfer;
    transfer.response.url = request.url;

    // A fresh easy handle and multi handle serve each exchange. The multi interface lets the loop
    // below check the phase limits between steps instead of blocking inside libcurl.
    CURL* easy = curl_easy_init();
    CURLM* multi = curl_multi_init();
    if (!easy || !multi) {
        if (easy) curl_easy_cleanup(easy);
        if (multi) curl_multi_cleanup(multi);
        // When a handle cannot be made, an error answer is returned and nothing goes out on the
        // network.
        transfer.response.error = transportError(CURLE_OUT_OF_MEMORY, "Out of memory");
        return transfer.response;
    }
    // libcurl writes its error text here during the transfer. The buffer lives on this frame, and
    // the easy handle is cleaned up before this function returns.
    char errorText[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
    // Stops libcurl from using signals for its time-outs, which matters when exchanges run on
    // several threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // An empty proxy string makes libcurl connect directly, even when proxy environment variables
    // are set.
    curl_easy_setopt(easy, CURLOPT_PROXY, "");
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are not followed by libcurl; send() follows them one hop at a time after checking
    // each target.
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    std::string ca = caBundle();
    if (!ca.empty()) {
        curl_easy_setopt(easy, CURLOPT_CAINFO, ca.c_str());
        // Clearing CAPATH leaves the given bundle as the only source of trusted certificates.
        curl_easy_setopt(easy, CURLOPT_CAPATH, nullptr);  // that bundle instead of the system's store
    }
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, connectLimit(request.timeouts));
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Transfer::onHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::onBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);

    // The method is compared in upper case, so "get" is treated as GET.
    const std::string method = upper(request.method);
    // Only a GET without a body uses HTTPGET. A GET with a body falls through to the last branch,
    // which sends it as a POST-style request with the custom method "GET".
    if (method == "GET" && request.body.empty()) {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    } else if (method == "HEAD") {
        // HEAD asks for headers only; no body is read.
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    } else {
        // Every other method is sent with its body and an explicit size, even when the body is
        // empty. POSTFIELDS points into request.body, which the caller's Request keeps alive for
        // the whole call. Methods other than POST, such as PUT, go out through CUSTOMREQUEST.
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.body.data());
        if (method != "POST") curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
    }

    curl_slist* headers = nullptr;
    // In libcurl, "Name;" sends a header with an empty value, whereas "Name:" with nothing after
    // it would remove the header.
    for (const auto& [name, value] : request.headers)
        headers = curl_slist_append(headers, (value.empty() ? name + ";" : name + ": " + value).c_str());
    // Only what the caller asked for: no form type of the library's own, no "Expect".
    if (!hasHeader(request.headers, "Content-Type")) headers = curl_slist_append(headers, "Content-Type:");
    if (!hasHeader(request.headers, "Expect")) headers = curl_slist_append(headers, "Expect:");
    if (!hasHeader(request.headers, "Accept")) headers = curl_slist_append(headers, "Accept:");
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);

    curl_multi_add_handle(multi, easy);
    // The expected body size is 0 for GET and HEAD, so their send phase is skipped; a GET with a
    // body is counted as 0 as well.
    PhaseWatch watch(easy, request.timeouts, method == "GET" || method == "HEAD" ? 0 : static_cast<curl_off_t>(request.body.size()), transfer);
    CURLcode result = CURLE_OK;
    bool finished = false;
    const char* expired = nullptr;
    // The callbacks are snapshotted once per exchange, and each first runs one period after the
    // exchange starts.
    const std::vector<WhileWaiting> works = worksWhileWaiting();
    std::vector<Clock::time_point> nextWhileWaiting;
    for (const auto& work : works) nextWhileWaiting.push_back(Clock::now() + work.every);
    while (!finished) {
        int running = 0;
        CURLMcode step = curl_multi_perform(multi, &running);
        // A failure of the multi interface itself is reported as CURLE_FAILED_INIT with the multi
        // handle's own text.
        if (step != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            std::snprintf(errorText, sizeof errorText, "%s", curl_multi_strerror(step));
            break;
        }
        int left = 0;
        // All queued messages are drained. With a single handle attached, CURLMSG_DONE means this
        // exchange is over.
        while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
            if (message->msg == CURLMSG_DONE) {
                result = message->data.result;
                finished = true;
            }
        }
        if (finished) break;
        // Completion is checked before the limits, so a transfer that finishes in the same step is
        // not reported as timed out.
        if ((expired = watch.expired())) break;
        for (std::size_t i = 0; i < works.size(); ++i) {
            if (Clock::now() < nextWhileWaiting[i]) continue;
            works[i].work();
            nextWhileWaiting[i] = Clock::now() + works[i].every;
        }
        // Waits at most 10 ms for socket activity. This sets how finely the limits and the
        // callback periods are checked.
        curl_multi_poll(multi, nullptr, 0, 10, nullptr);
    }

    // The message reads, for example, "Operation timed out after 30012 milliseconds (receive
    // time-out)".
    if (expired) {
        transfer.response.error = transportError(
            CURLE_OPERATION_TIMEDOUT, "Operation timed out after " + std::to_string(watch.elapsedMs()) +
                                          " milliseconds (" + expired + " time-out)");
    } else if (result != CURLE_OK) {
        // libcurl's detailed error buffer is preferred; its generic text for the code is used only
        // when the buffer is empty.
        transfer.response.error = transportError(result, errorText[0] ? errorText : curl_easy_strerror(result));
    } else {
        char* target = nullptr;
        // The redirect target is looked up only for an exchange that succeeded. libcurl gives it
        // as an absolute address.
        if (curl_easy_getinfo(easy, CURLINFO_REDIRECT_URL, &target) == CURLE_OK && target) location = target;
    }
    // An error answer carries no status, so a status line that was partly received is never
    // reported alongside the error.
    if (transfer.response.error) {
        transfer.response.status = 0;
        transfer.response.statusText.clear();
    }
    // The easy handle leaves the multi handle before either is cleaned up. The header list is
    // freed only after that, because libcurl uses it until the transfer ends.
    curl_multi_remove_handle(multi, easy);
    curl_slist_free_all(headers);
    curl_easy_cleanup(easy);
    curl_multi_cleanup(multi);
    return transfer.response;
}

// Only these statuses are followed; other 3xx answers, such as 304, are returned as they are.
bool isRedirect(int status) { return status == 301 || status == 302 || status == 303 || status == 307 || status == 308; }

// Scheme, host and port of an absolute address, lower-cased; empty when it does not parse.
std::string originOf(const std::string& url) {
    CURLU* parsed = curl_url();
    if (!parsed) return {};
    std::string origin;
    if (curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
        char* scheme = nullptr;
        char* host = nullptr;
        char* port = nullptr;
        if (curl_url_get(parsed, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
            curl_url_get(parsed, CURLUPART_HOST, &host, 0) == CURLUE_OK &&
            curl_url_get(parsed, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK)
            origin = lower(std::string(scheme) + "://" + host + ":" + port);
        // curl_free ignores a null pointer, so parts that were never filled in need no check.
        curl_free(scheme);
        curl_free(host);
        curl_free(port);
    }
    curl_url_cleanup(parsed);
    return origin;
}

// Why a redirect from `request` to `target` must not be followed; "" when it may.
std::string redirectRefusal(const Request& request, const std::string& target) {
    // Checks run in a fixed order: the target must be http(s), an https source never leads to
    // http, and a request that would be repeated must stay on its origin. A plain GET without
    // secrets may go to any http(s) host.
    const std::string why = "No se sigue la redirección de " + request.url + " a " + target + ": ";
    if (!hasScheme(target, "http://") && !hasScheme(target, "https://")) return why + "no es una dirección http o https";
    if (hasScheme(request.url, "https://") && !hasScheme(target, "https://")) return why + "dejaría HTTPS";
    const std::string method = upper(request.method);
    // The hop's current method is used, so a POST already turned into a GET by an earlier 303 may
    // then cross origins, unless it carries secrets.
    const bool repeatsRequest = request.carriesSecrets || (method != "GET" && method != "HEAD");
    if (repeatsRequest && originOf(target) != originOf(request.url))
        return why + "la solicitud solo puede ir al mismo servidor";
    return {};
}

// The redirect answer met when the counter is 10, the eleventh in a row, is refused; that is, ten
// redirects are followed.
constexpr int MaxRedirects = 10;

}  // namespace

// Seconds from ADDIN_HTTP_ANSWER_WAIT_SECONDS are accepted only from 1 to 239: "30" gives 30000,
// while "300", "0" or text that is not a number give 240000. The value is read once and kept for
// the process.
int answerWaitMs() {
    static const int wait = [] {
        const char* given = std::getenv("ADDIN_HTTP_ANSWER_WAIT_SECONDS");
        const long seconds = given ? std::strtol(given, nullptr, 10) : 0;
        return seconds > 0 && seconds < 240 ? static_cast<int>(seconds * 1000) : 240000;
    }();
    return wait;
}

Response send(const Request& request) {
    ensureInitialised();
    // Refusals found before any connection come back as error answers with the request's url and
    // no status.
    if (!hasScheme(request.url, "http://") && !hasScheme(request.url, "https://")) {
        Response refused;
        refused.url = request.url;
        refused.error = transportError(CURLE_URL_MALFORMAT, "The address is not an http or https address: " + request.url);
        return refused;
    }
    if (request.carriesSecrets && !hasScheme(request.url, "https://")) {
        Response refused;
        refused.url = request.url;
        refused.error = notSecure("La solicitud lleva una llave, una contraseña o un certificado y solo se envía por "
                                  "HTTPS; no se envió a " + request.url);
        return refused;
    }

    // `hop` is the request as rewritten for each redirect; the caller's request stays unchanged.
    Request hop = request;
    for (int redirects = 0;; ++redirects) {
        std::string location;
        Response response = exchangeOnce(hop, location);
        // An answer is returned as it is on an error, when there is no redirect target, or when
        // the status is not one that is followed.
        if (response.error || location.empty() || !isRedirect(response.status)) return response;
        TransportError refusal;
        if (redirects == MaxRedirects)
            refusal = transportError(CURLE_TOO_MANY_REDIRECTS,
                                     "Maximum (" + std::to_string(MaxRedirects) + ") redirects followed");
        else if (std::string why = redirectRefusal(hop, location); !why.empty())
            refusal = redirectRefused(std::move(why));
        // A refused redirect keeps the redirect answer's headers and body, but loses its status so
        // that the error decides the outcome.
        if (refusal) {
            response.error = std::move(refusal);
            response.status = 0;
            response.statusText.clear();
            return response;
        }
        const std::string method = upper(hop.method);
        // A 303 turns anything but HEAD into a bodiless GET, and a 301 or 302 does so only for
        // POST. A PUT answered with 302, and any method answered with 307 or 308, is repeated with
        // its method and body. Headers such as Content-Type are kept in every case.
        const bool toGet = (response.status == 303 && method != "HEAD") ||
                           ((response.status == 301 || response.status == 302) && method == "POST");
        if (toGet) {
            hop.method = "GET";
            hop.body.clear();
        }
        hop.url = location;
    }
}

// Builds a POST Request, fields in the order method, url, headers, body, timeouts, and hands it to
// send.
Response post(std::string url, std::string body, Headers headers, Timeouts timeouts) {
    return send(Request{"POST", std::move(url), std::move(headers), std::move(body), timeouts});
}

// Builds a GET Request with an empty body and hands it to send.
Response get(std::string url, Headers headers, Timeouts timeouts) {
    return send(Request{"GET", std::move(url), std::move(headers), {}, timeouts});
}

}  // namespace http
