#pragma once
// The seal of an electronic voucher, and any other signature made the same way: the bytes
// arrive as Base64 text, are signed with an RSA key from a key file, and the signature
// leaves as Base64 text (standard alphabet, "=" padding, no line breaks). With SHA-1 this is
// the seal of a CFDI 3.2; SHA-256 gives the seal of the later versions.

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/crypto/digest.h"
#include "platform/crypto/private_key.h"

namespace crypto {

// Raises errors::InvalidBase64 for data that is not Base64 (blanks and line breaks in it are
// skipped), and what PrivateKey::fromFile raises. The password is never part of a description.
std::string seal(std::string_view dataBase64, const std::filesystem::path& keyFile, std::string_view password,
                 Digest algorithm = Digest::Sha1);

// The same with a key already read, for bytes at hand.
std::string sealBytes(const PrivateKey& key, const Bytes& data, Digest algorithm = Digest::Sha1);

}  // namespace crypto
