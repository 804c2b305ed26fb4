#pragma once
// The Internet message text of a Message (RFC 5322 with MIME): what goes over SMTP and what an
// .eml file holds. Lines end in CR LF and stay short; the subject and display names that are
// not plain ASCII travel as UTF-8 encoded words; the body and every attachment are Base64.
// One body and no attachment gives a single part, otherwise multipart/mixed with the body
// first and the attachments in their order.

#include <string>

#include "platform/mail/message.h"

namespace mail {

struct MimeOptions {
    std::string from;    // the From header; empty: none (a draft without sender)
    bool draft = false;  // a message to show for editing: keeps Bcc and is marked unsent
};

// Reads the attachments; raises errors::AttachmentNotFound for one that is not there, the file
// layer's error for one that cannot be read (both naming the file), and errors::InvalidAddress
// for a recipient that is not an address.
std::string composeMime(const Message& message, const MimeOptions& options);

// Raises errors::AttachmentNotFound, naming the file, unless the attachment is a file that is
// there.
void checkAttachment(const std::string& path);

}  // namespace mail
