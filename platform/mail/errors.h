#pragma once
// The numbers of the errors that the mail service raises (automation::AutomationError). A
// description never carries a password.

#include "platform/automation/clerk_words.h"

namespace mail::errors {

inline constexpr int AttachmentNotFound = automation::errors::FileNotFound;
inline constexpr int NoRecipient = automation::errors::MailNoRecipient;
inline constexpr int InvalidAddress = automation::errors::ObjectError + 0x2202;
inline constexpr int NotConfigured = automation::errors::MailNotConfigured;
inline constexpr int SendFailed = automation::errors::MailNotSent;
inline constexpr int DisplayFailed = automation::errors::MailNotShown;

}  // namespace mail::errors
