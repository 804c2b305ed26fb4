#include "cfd/files/outlook_mail.h"

#include "cfd/values.h"
#include "platform/automation/clerk_words.h"
#include "platform/mail/mailer.h"
#include "platform/ui/message_box.h"

namespace cfd::files {

void openOutlook(const std::string& recipient, const std::string& subject, const std::string& body,
                 std::string& attachment, bool useHtmlBody) {
    try {
        mail::Message message;
        message.subject = subject;
        if (!body.empty()) {
            message.body = body;
            message.html = useHtmlBody;
        }
        if (!recipient.empty()) message.to = recipient;
        // A ";" at the end or doubled leaves an empty part: there is nothing to attach there.
        const auto attach = [&message](std::string path) {
            if (!path.empty()) message.attachments.push_back(std::move(path));
        };
        if (!attachment.empty()) {
            for (auto separator = attachment.find(';'); separator != std::string::npos; separator = attachment.find(';')) {
                attach(attachment.substr(0, separator));
                attachment.erase(0, separator + 1);
            }
            attach(attachment);
        }
        mail::current()->display(message);
    } catch (const std::exception& failure) {
        ui::inform(clerkWords(failure), "CorvexLib.OpenOutlook");
    }
}

bool sendMailOutlook(const std::string& subject, const std::string& to, const std::string& cc, const std::string& bcc,
                     const std::string& htmlBody, const std::string& attachment) {
    try {
        mail::Message message;
        message.subject = subject;
        message.to = to;
        message.cc = cc;
        message.bcc = bcc;
        message.body = htmlBody;
        message.html = true;
        if (!attachment.empty()) message.attachments.push_back(attachment);
        mail::current()->send(message);
        return true;
    } catch (const std::exception& failure) {
        ui::inform("El mensaje no se envió. " + clerkWords(failure), "Envio de comprobante");
        return false;
    }
}

}  // namespace cfd::files
