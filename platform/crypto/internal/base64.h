#pragma once
// Base64 as signatures and certificates travel: the standard alphabet with "=" padding, no
// line breaks. For the service's own use; the system's logic has its own (core/base64.h).

#include <string>
#include <string_view>

#include "platform/automation/variant.h"

namespace crypto::internal {

std::string encodeBase64(const automation::Bytes& bytes);

// White space (blanks, tabs, line breaks) is skipped, as in a Base64 text split over lines;
// anything else outside the alphabet raises errors::InvalidBase64.
automation::Bytes decodeBase64(std::string_view text);

}  // namespace crypto::internal
