#pragma once
// The outside signing component that the CFDI component creates by class identifier and
// calls late-bound: member 2 takes (Base64 text of the bytes to sign, private-key file path,
// key password) and returns the seal (RSA with SHA-1, Base64). Arguments arrive by reference
// and are left as they were; a key path written the Windows way is translated first
// (fs::localPath). Failures raise an automation error whose description names the cause (a
// missing key file, a wrong password, data that is not Base64) but never the password.

#include <string>
#include <string_view>

#include "platform/automation/object.h"

namespace crypto {

inline constexpr std::string_view DigitalSealSignerClassId = "{04DF292E-58E3-492B-9D63-494D7FD4EFFF}";
inline constexpr automation::DispId DigitalSealSignerSignId = 2;

class DigitalSealSigner : public automation::Object {
public:
    const automation::ClassInfo& classInfo() const override;

    std::string sign(const std::string& dataBase64, const std::string& keyFile, const std::string& password) const;
};

// The factory the class registry calls.
automation::ObjectRef createDigitalSealSigner();

}  // namespace crypto
