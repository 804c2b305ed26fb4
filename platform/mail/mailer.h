#pragma once
// Handing mail on, as the callers once did through the desktop mail program: "send" delivers
// it without showing it, "display" opens it for the user to complete and send. One mailer
// serves the whole process; tests and unattended runs install a recording one.

#include <memory>

#include "platform/mail/message.h"

namespace mail {

class Mailer {
public:
    virtual ~Mailer();

    // Both first check what the mail program would refuse: every attachment must be an
    // existing file (errors::AttachmentNotFound, also for an empty path), every recipient an
    // address (errors::InvalidAddress); send also needs at least one recipient in to, cc or
    // bcc (errors::NoRecipient). Nothing is handed on after a failed check.
    void send(const Message& message);
    void display(const Message& message);

protected:
    virtual void deliver(const Message& message) = 0;
    virtual void show(const Message& message) = 0;
};

// The mailer every caller in the process uses. Installing nullptr goes back to the system
// mailer (SMTP for send, the desktop mail program for display; see system_mailer.h).
void install(std::shared_ptr<Mailer> mailer);
std::shared_ptr<Mailer> current();

}  // namespace mail
