#pragma once
// Message digests over bytes, and their usual hexadecimal spelling.

#include <string>
#include <string_view>

#include "platform/automation/variant.h"

namespace crypto {

using automation::Bytes;

enum class Digest { Sha1, Sha256, Md5 };

Bytes digest(Digest algorithm, const Bytes& data);
Bytes digest(Digest algorithm, std::string_view data);  // the text's bytes as they are (UTF-8 inside)

inline Bytes sha1(std::string_view data) { return digest(Digest::Sha1, data); }
inline Bytes sha256(std::string_view data) { return digest(Digest::Sha256, data); }
inline Bytes md5(std::string_view data) { return digest(Digest::Md5, data); }

// Lower-case hexadecimal, two digits a byte.
std::string toHex(const Bytes& bytes);

}  // namespace crypto
