#pragma once
// What sealing needs besides the CFDI itself: the original-string stylesheet, the issuer's
// certificate and private key, and whether the intermediate file is kept. While a SealingRun
// lives on the thread they are read once and serve every document of the run; the key is
// decrypted once and its password wiped as soon as it has opened it. Outside a run each seal
// reads its own and lets them go at its end.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/crypto/certificate.h"
#include "platform/crypto/private_key.h"
#include "platform/xml/xslt.h"

namespace cfdi::model {

class SealMaterials {
public:
    SealMaterials() = default;
    SealMaterials(const SealMaterials&) = delete;
    SealMaterials& operator=(const SealMaterials&) = delete;
    ~SealMaterials();

    // The stylesheet "cadenaoriginal_3_2.xslt" of the component's folder, compiled; and that
    // folder, where the files it includes are looked for from.
    const xml::Stylesheet& stylesheet();
    std::string stylesheetFolder() const;
    // The issuer's seal certificate and key, from the settings of the data layout. Each raises
    // what reading its file raises (never naming the password); the key also raises, every time
    // it is asked for, when it is not the certificate's (its seals would verify against nothing).
    const crypto::Certificate& certificate();
    const std::string& certificateBase64();
    const crypto::PrivateKey& key();
    // The setting "CFDIKeepXMLA20" is "1": the filled CFDI is also written to the documents
    // folder as the intermediate file, for the user to see.
    bool keepIntermediateFile();

private:
    void readCredentials();

    std::optional<xml::Stylesheet> stylesheet_;
    bool credentialsRead_ = false;
    std::string certificateFile_, keyFile_, password_;
    std::optional<crypto::Certificate> certificate_;
    std::string certificateBase64_;
    std::optional<crypto::PrivateKey> key_;
    bool keyMatchesCertificate_ = false;
    std::optional<bool> keepIntermediate_;
};

// Keeps one set of materials for every seal on this thread while it lives (one stamping run);
// runs do not nest: an inner one shares the outer one's materials.
class SealingRun {
public:
    SealingRun();
    ~SealingRun();
    SealingRun(const SealingRun&) = delete;
    SealingRun& operator=(const SealingRun&) = delete;

private:
    std::unique_ptr<SealMaterials> owned_;
};

// The run's materials, or `local` (filled here) when no run is under way.
SealMaterials& sealMaterials(std::unique_ptr<SealMaterials>& local);

}  // namespace cfdi::model
