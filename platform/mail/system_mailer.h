#pragma once
// The mailer in use until another is installed: send goes to the SMTP server, display to the
// desktop mail program. Its settings are read at every call from the configuration of
// `settingsComponent` ("Mail" by default: the file "Mail.conf" beside the components, or the
// variables ADDIN_MAIL_<KEY>): the SMTP keys of smtp.h, and "DisplayFolder" for the drafts
// that display writes (default: "addin-mail-<user id>" in the temporary folder).

#include <string>
#include <string_view>

#include "platform/mail/mailer.h"

namespace mail {

inline constexpr std::string_view DefaultSettingsComponent = "Mail";

class SystemMailer : public Mailer {
public:
    explicit SystemMailer(std::string settingsComponent = std::string(DefaultSettingsComponent));

protected:
    void deliver(const Message& message) override;
    void show(const Message& message) override;

private:
    std::string component_;
};

}  // namespace mail
