#pragma once
// Inside the xml service only: the text forms of the binary data types.

#include <optional>
#include <string>
#include <string_view>

#include "platform/automation/variant.h"

namespace xml::detail {

// Standard alphabet with "=" padding, one line.
std::string encodeBase64(const automation::Bytes& bytes);
// White space is ignored; nullopt when the text is not Base64.
std::optional<automation::Bytes> decodeBase64(std::string_view text);

std::string encodeHex(const automation::Bytes& bytes);
std::optional<automation::Bytes> decodeHex(std::string_view text);

}  // namespace xml::detail
