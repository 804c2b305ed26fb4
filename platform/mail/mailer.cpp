#include "platform/mail/mailer.h"

#include <filesystem>
#include <mutex>

#include "platform/mail/errors.h"
#include "platform/mail/mime.h"
#include "platform/mail/system_mailer.h"

namespace mail {
namespace {

void checkAttachments(const Message& message) {
    for (const auto& path : message.attachments) checkAttachment(path);
}

struct Installed {
    std::mutex mutex;
    std::shared_ptr<Mailer> mailer;
};

Installed& installed() {
    static Installed i;
    return i;
}

}  // namespace

Mailer::~Mailer() = default;

void Mailer::send(const Message& message) {
    if (allRecipients(message).empty())
        automation::raise(errors::NoRecipient, "The message has no recipient.");
    checkAttachments(message);
    deliver(message);
}

void Mailer::display(const Message& message) {
    allRecipients(message);
    checkAttachments(message);
    show(message);
}

void install(std::shared_ptr<Mailer> mailer) {
    auto& i = installed();
    std::lock_guard lock(i.mutex);
    i.mailer = std::move(mailer);
}

std::shared_ptr<Mailer> current() {
    auto& i = installed();
    std::lock_guard lock(i.mutex);
    if (!i.mailer) i.mailer = std::make_shared<SystemMailer>();
    return i.mailer;
}

}  // namespace mail
