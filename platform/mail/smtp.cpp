#include "platform/mail/smtp.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>

#include "platform/automation/clerk_words.h"
#include "platform/automation/error.h"
#include "platform/config/config.h"
#include "platform/mail/errors.h"
#include "platform/mail/mime.h"

namespace mail {
namespace {

using CurlPtr = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;
using ListPtr = std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)>;

void initialiseCurl() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The setting that is missing or does not allow the mail is the subject: the clerk's words
// name it.
[[noreturn]] void notConfigured(const std::string& description, const std::string& setting) {
    automation::raiseAbout(errors::NotConfigured, description, setting);
}

SmtpSecurity securityFrom(const std::string& text) {
    std::string lower = text;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower.empty() || lower == "starttls") return SmtpSecurity::StartTls;
    if (lower == "tls" || lower == "ssl") return SmtpSecurity::Tls;
    if (lower == "none") return SmtpSecurity::None;
    automation::raiseWrongSetting("SmtpSecurity", text, "starttls, tls ni none");
}

bool isLoopback(const std::string& server) {
    return server == "localhost" || server == "::1" || server == "[::1]" || server.rfind("127.", 0) == 0;
}

std::string urlHost(const std::string& server) {
    if (server.find(':') != std::string::npos && server.front() != '[') return "[" + server + "]";
    return server;
}

struct Upload {
    std::string_view text;
};

std::size_t readUpload(char* buffer, std::size_t size, std::size_t count, void* user) {
    auto* upload = static_cast<Upload*>(user);
    const std::size_t n = std::min(size * count, upload->text.size());
    std::memcpy(buffer, upload->text.data(), n);
    upload->text.remove_prefix(n);
    return n;
}


}  // namespace

SmtpSettings SmtpSettings::fromConfig(std::string_view component) {
    SmtpSettings s;
    s.server = config::get(component, "SmtpServer");
    s.port = static_cast<int>(config::getInteger(component, "SmtpPort", 0));
    s.security = securityFrom(config::get(component, "SmtpSecurity"));
    s.user = config::get(component, "SmtpUser");
    s.password = config::get(component, "SmtpPassword");
    s.from = config::get(component, "SmtpFrom");
    s.caFile = config::get(component, "SmtpCaFile");
    s.timeoutSeconds = static_cast<long>(config::getInteger(component, "SmtpTimeoutSeconds", 60));
    return s;
}

void sendSmtp(const SmtpSettings& settings, const Message& message) {
    if (settings.server.empty()) notConfigured("No mail server is configured (setting 'SmtpServer').", "SmtpServer");
    if (settings.security == SmtpSecurity::None && !isLoopback(settings.server))
        notConfigured("Mail without encryption is only sent to this computer; the server '" + settings.server +
                          "' needs SmtpSecurity starttls or tls.",
                      "SmtpSecurity");
    const std::string from = message.from.empty() ? settings.from : message.from;
    if (from.empty())
        notConfigured("The message has no sender and none is configured (setting 'SmtpFrom').", "SmtpFrom");

    const Address sender = parseAddress(from);
    const std::vector<Address> recipients = allRecipients(message);
    if (recipients.empty()) automation::raise(errors::NoRecipient, "The message has no recipient.");
    const std::string text = composeMime(message, {from, false});

    initialiseCurl();
    CurlPtr curl(curl_easy_init(), &curl_easy_cleanup);
    if (!curl) automation::raise(errors::SendFailed, "The mail could not be sent: the transfer could not be set up.");

    int port = settings.port;
    if (port == 0) port = settings.security == SmtpSecurity::Tls ? 465 : settings.security == SmtpSecurity::None ? 25 : 587;
    const std::string url = std::string(settings.security == SmtpSecurity::Tls ? "smtps://" : "smtp://") +
                            urlHost(settings.server) + ":" + std::to_string(port);

    ListPtr rcpt(nullptr, &curl_slist_free_all);
    for (const auto& r : recipients) {
        curl_slist* next = curl_slist_append(rcpt.get(), ("<" + r.address + ">").c_str());
        if (next == nullptr) automation::raise(errors::SendFailed, "The mail could not be sent: out of memory.");
        rcpt.release();
        rcpt.reset(next);
    }

    Upload upload{text};
    char errorText[CURL_ERROR_SIZE] = {};
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    curl_easy_setopt(c, CURLOPT_USE_SSL,
                     static_cast<long>(settings.security == SmtpSecurity::None ? CURLUSESSL_NONE : CURLUSESSL_ALL));
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!settings.caFile.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, settings.caFile.c_str());
    if (!settings.user.empty()) {
        curl_easy_setopt(c, CURLOPT_USERNAME, settings.user.c_str());
        curl_easy_setopt(c, CURLOPT_PASSWORD, settings.password.c_str());
    }
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, ("<" + sender.address + ">").c_str());
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, rcpt.get());
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c, CURLOPT_READFUNCTION, &readUpload);
    curl_easy_setopt(c, CURLOPT_READDATA, &upload);
    curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(text.size()));
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, std::min(settings.timeoutSeconds, 30L));
    curl_easy_setopt(c, CURLOPT_TIMEOUT, settings.timeoutSeconds);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorText);

    const CURLcode result = curl_easy_perform(c);
    if (result != CURLE_OK) {
        std::string reason = errorText[0] != '\0' ? errorText : curl_easy_strerror(result);
        automation::raise(errors::SendFailed, "The mail could not be sent through '" + settings.server +
                                                  "': " + automation::withoutSecret(reason, settings.password));
    }
}

}  // namespace mail
