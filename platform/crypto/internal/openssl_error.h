#pragma once
// Errors out of OpenSSL become automation errors: our description (in Spanish, as every text the
// user reads), then the library's own reason as a detail. The reason texts name what failed,
// never a password or key material.

#include <string>

namespace crypto::internal {

// Raises `number` with `description` followed by the reason of OpenSSL's latest error in
// parentheses, when there is one; OpenSSL's error queue is emptied either way.
[[noreturn]] void raiseWithReason(int number, std::string description);

// Empties OpenSSL's error queue after a failure that was answered without raising.
void clearLibraryErrors();

}  // namespace crypto::internal
