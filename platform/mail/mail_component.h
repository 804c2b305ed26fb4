#pragma once
// The maker's separate mail component, as the CFDI component creates it by program identifier
// and calls it by name: SendMail(sender, recipients separated by ";", subject, HTML body)
// sends an HTML mail through the installed mailer and answers True. Failures raise as the
// mailer raises them; the caller decides whether they matter.

#include <string>
#include <string_view>

#include "platform/automation/object.h"

namespace mail {

inline constexpr std::string_view MailComponentProgId = "BrevikMail.clsMain";

class MailComponent : public automation::Object {
public:
    const automation::ClassInfo& classInfo() const override;

    void sendMail(const std::string& from, const std::string& to, const std::string& subject,
                  const std::string& htmlBody) const;
};

// The factory the class registry calls.
automation::ObjectRef createMailComponent();

}  // namespace mail
