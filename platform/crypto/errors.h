#pragma once
// The numbers of the errors that the crypto service raises (automation::AutomationError). A
// description never carries a password or key material; it may name a file.

#include "platform/automation/error.h"

namespace crypto::errors {

inline constexpr int FileNotFound = automation::errors::FileNotFound;
inline constexpr int KeyUnreadable = automation::errors::ObjectError + 0x2101;
inline constexpr int WrongPassword = automation::errors::ObjectError + 0x2102;
inline constexpr int CertificateUnreadable = automation::errors::ObjectError + 0x2103;
inline constexpr int SigningFailed = automation::errors::ObjectError + 0x2104;
inline constexpr int InvalidBase64 = automation::errors::ObjectError + 0x2105;

}  // namespace crypto::errors
