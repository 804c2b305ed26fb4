#include "platform/mail/mail_component.h"

#include <memory>

#include "platform/mail/mailer.h"

namespace mail {

const automation::ClassInfo& MailComponent::classInfo() const {
    using automation::VarType;
    static const automation::ClassInfo info =
        automation::ClassBuilder<MailComponent>("clsMain")
            .method("SendMail",
                    {{"From", VarType::String},
                     {"To", VarType::String},
                     {"Subject", VarType::String},
                     {"Body", VarType::String}},
                    VarType::Boolean,
                    [](MailComponent& self, automation::Args& a) {
                        self.sendMail(a.text(0), a.text(1), a.text(2), a.text(3));
                        return automation::Variant(true);
                    })
            .build();
    return info;
}

void MailComponent::sendMail(const std::string& from, const std::string& to, const std::string& subject,
                             const std::string& htmlBody) const {
    Message message;
    message.from = from;
    message.to = to;
    message.subject = subject;
    message.body = htmlBody;
    message.html = true;
    current()->send(message);
}

automation::ObjectRef createMailComponent() { return std::make_shared<MailComponent>(); }

}  // namespace mail
