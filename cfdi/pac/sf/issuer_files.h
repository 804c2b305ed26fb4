#pragma once
// The issuer's certificate and key files and the key's password, for the cancel request (its
// CSD) and for the manifest signature (its FIEL): settings in the older layout, columns of the
// issuer's `orgBusinessEntity` row in the newer one.

#include <string>
#include <string_view>

namespace cfdi::pac::sf {

struct IssuerFiles {
    std::string certificatePath;
    std::string keyPath;
    std::string password;  // clear text: a secret, never logged or shown
};

IssuerFiles csdFiles();
IssuerFiles fielFiles();

// The whole file as Base64; raises when it cannot be read (an empty path included).
std::string fileBase64(std::string_view path);

}  // namespace cfdi::pac::sf
