#include "platform/crypto/digital_seal_signer.h"

#include <memory>

#include "platform/crypto/seal.h"
#include "platform/fs/windows_path.h"

namespace crypto {

const automation::ClassInfo& DigitalSealSigner::classInfo() const {
    using automation::VarType;
    static const automation::ClassInfo info =
        automation::ClassBuilder<DigitalSealSigner>("DigitalSealSigner")
            .method("Sign", DigitalSealSignerSignId,
                    {{"Data", VarType::String}, {"KeyFile", VarType::String}, {"Password", VarType::String}},
                    VarType::String,
                    [](DigitalSealSigner& self, automation::Args& a) {
                        return automation::Variant(self.sign(a.text(0), a.text(1), a.text(2)));
                    })
            .build();
    return info;
}

std::string DigitalSealSigner::sign(const std::string& dataBase64, const std::string& keyFile,
                                    const std::string& password) const {
    // The path comes from the host's settings, which may write it the Windows way.
    return seal(dataBase64, fs::localPath(keyFile), password, Digest::Sha1);
}

automation::ObjectRef createDigitalSealSigner() { return std::make_shared<DigitalSealSigner>(); }

}  // namespace crypto
