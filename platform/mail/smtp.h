#pragma once
// Sending through an SMTP server with libcurl. The connection is encrypted, either from the
// start ("tls", usually port 465) or after STARTTLS ("starttls", usually port 587), and the
// server's certificate is always verified. Unencrypted SMTP ("none") is accepted only towards
// this computer's loopback address, for local test servers.

#include <string>
#include <string_view>

#include "platform/mail/message.h"

namespace mail {

enum class SmtpSecurity { StartTls, Tls, None };

struct SmtpSettings {
    std::string server;  // host name or address
    int port = 0;        // 0: 587 for StartTls, 465 for Tls, 25 for None
    SmtpSecurity security = SmtpSecurity::StartTls;
    std::string user;      // empty: no login
    std::string password;  // never logged nor put into an error description
    std::string from;      // sender when the message names none
    std::string caFile;    // extra trusted authorities (PEM) for a server with a private CA
    long timeoutSeconds = 60;

    // The values of `component` read through platform/config: "SmtpServer", "SmtpPort",
    // "SmtpSecurity" ("starttls", "tls" or "none"), "SmtpUser", "SmtpPassword", "SmtpFrom",
    // "SmtpCaFile", "SmtpTimeoutSeconds".
    static SmtpSettings fromConfig(std::string_view component);
};

// Delivers the message to every address of to, cc and bcc (bcc stays out of the headers).
// Raises errors::NotConfigured (no server, no sender, plain SMTP to another computer),
// errors::SendFailed (connection, encryption, login or a refusal by the server, with the
// server's reason), errors::InvalidAddress and errors::AttachmentNotFound.
void sendSmtp(const SmtpSettings& settings, const Message& message);

}  // namespace mail
