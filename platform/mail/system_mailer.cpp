#include "platform/mail/system_mailer.h"

#include <unistd.h>

#include <filesystem>

#include "platform/config/config.h"
#include "platform/mail/eml_display.h"
#include "platform/mail/smtp.h"

namespace mail {

SystemMailer::SystemMailer(std::string settingsComponent) : component_(std::move(settingsComponent)) {}

void SystemMailer::deliver(const Message& message) { sendSmtp(SmtpSettings::fromConfig(component_), message); }

void SystemMailer::show(const Message& message) {
    std::filesystem::path folder = config::get(component_, "DisplayFolder");
    if (folder.empty())
        folder = std::filesystem::temp_directory_path() / ("addin-mail-" + std::to_string(::getuid()));
    displayAsEml(message, folder, config::get(component_, "SmtpFrom"));
}

}  // namespace mail
