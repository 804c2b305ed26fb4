#include "cfdi/model/seal_materials.h"

#include "cfdi/model/host_services.h"
#include "cfdi/model/issuer_entity.h"
#include "core/data_access.h"
#include "core/db_password.h"
#include "core/to_number.h"
#include "platform/automation/error.h"
#include "platform/fs/windows_path.h"

namespace cfdi::model {

namespace {

constexpr const char* StylesheetName = "cadenaoriginal_3_2.xslt";
constexpr int KeyOfAnotherCertificate = automation::errors::ObjectError + 0x2309;

thread_local SealMaterials* runMaterials = nullptr;

}  // namespace

SealMaterials::~SealMaterials() { crypto::wipe(password_); }

const xml::Stylesheet& SealMaterials::stylesheet() {
    if (!stylesheet_) stylesheet_ = xml::Stylesheet::fromFile(componentFolder() / StylesheetName);
    return *stylesheet_;
}

std::string SealMaterials::stylesheetFolder() const { return componentFolder().string(); }

// Where the issuer's certificate and key lie and the key's password, by data layout: the
// settings in the older one, the issuer's business-entity row in the newer one.
void SealMaterials::readCredentials() {
    if (credentialsRead_) return;
    std::string scrambled;
    if (dataStructureVersion() == 10) {
        db::Connection* conn = hostConnection();
        const std::string where = "BusinessEntityID=" + std::to_string(issuerBusinessEntityId());
        certificateFile_ = core::lookupField(conn, "CFDCertified", "orgBusinessEntity", where).textOr("");
        keyFile_ = core::lookupField(conn, "CFDKey", "orgBusinessEntity", where).textOr("");
        scrambled = core::lookupField(conn, "CFDPassword", "orgBusinessEntity", where).textOr("");
    } else {
        certificateFile_ = getParameter("CFDArchivoCER").textOr("");
        keyFile_ = getParameter("CFDArchivoKEY").textOr("");
        scrambled = getParameter("CFDCertificatePassword").textOr("");
    }
    password_ = core::decodeDBPassword(scrambled);
    crypto::wipe(scrambled);
    credentialsRead_ = true;
}

const crypto::Certificate& SealMaterials::certificate() {
    if (!certificate_) {
        readCredentials();
        certificate_ = crypto::Certificate::fromFile(fs::localPath(certificateFile_));
        certificateBase64_ = certificate_->derBase64();
    }
    return *certificate_;
}

const std::string& SealMaterials::certificateBase64() {
    certificate();
    return certificateBase64_;
}

const crypto::PrivateKey& SealMaterials::key() {
    if (!key_) {
        const crypto::Certificate& owner = certificate();
        key_ = crypto::PrivateKey::fromFile(fs::localPath(keyFile_), password_);
        // Once the key is open its password has no further use.
        crypto::wipe(password_);
        keyMatchesCertificate_ = owner.matches(*key_);
    }
    if (!keyMatchesCertificate_)
        automation::raise(KeyOfAnotherCertificate, "La llave privada '" + keyFile_ +
                                                       "' no corresponde al certificado de sello digital " +
                                                       certificate_->number() + " ('" + certificateFile_ +
                                                       "'): sus sellos no se podrían verificar; revise los archivos "
                                                       "del certificado y de la llave");
    return *key_;
}

bool SealMaterials::keepIntermediateFile() {
    if (!keepIntermediate_) keepIntermediate_ = getParameter("CFDIKeepXMLA20").textOr("") == "1";
    return *keepIntermediate_;
}

SealingRun::SealingRun() {
    if (runMaterials) return;
    owned_ = std::make_unique<SealMaterials>();
    runMaterials = owned_.get();
}

SealingRun::~SealingRun() {
    if (owned_) runMaterials = nullptr;
}

SealMaterials& sealMaterials(std::unique_ptr<SealMaterials>& local) {
    if (runMaterials) return *runMaterials;
    local = std::make_unique<SealMaterials>();
    return *local;
}

}  // namespace cfdi::model
