#include "cfdi/pac/sf/issuer_files.h"

#include <cstdint>

#include "cfdi/model/host_services.h"
#include "cfdi/model/issuer_entity.h"
#include "core/base64.h"
#include "core/data_access.h"
#include "core/db_password.h"
#include "core/to_number.h"
#include "platform/automation/variant.h"
#include "platform/fs/file_io.h"
#include "platform/fs/windows_path.h"

namespace cfdi::pac::sf {

namespace {

struct Sources {
    std::string_view certificate;
    std::string_view key;
    std::string_view password;
};

std::string textOf(const automation::Variant& value) { return value.textOr(""); }

IssuerFiles read(const Sources& olderSettings, const Sources& newerColumns) {
    std::string scrambled;
    IssuerFiles files;
    if (model::dataStructureVersion() == 10) {
        db::Connection* conn = model::hostConnection();
        const std::string where = "BusinessEntityID=" + std::to_string(model::issuerBusinessEntityId());
        auto column = [&](std::string_view name) { return textOf(core::lookupField(conn, name, "orgBusinessEntity", where)); };
        files.certificatePath = column(newerColumns.certificate);
        files.keyPath = column(newerColumns.key);
        scrambled = column(newerColumns.password);
    } else {
        files.certificatePath = textOf(model::getParameter(olderSettings.certificate));
        files.keyPath = textOf(model::getParameter(olderSettings.key));
        scrambled = textOf(model::getParameter(olderSettings.password));
    }
    files.password = core::decodeDBPassword(scrambled);
    return files;
}

}  // namespace

IssuerFiles csdFiles() {
    return read({"CFDArchivoCER", "CFDArchivoKEY", "CFDCertificatePassword"}, {"CFDCertified", "CFDKey", "CFDPassword"});
}

IssuerFiles fielFiles() {
    return read({"FIELArchivoCER", "FIELArchivoKEY", "FIELCertificatePassword"},
                {"FIELArchivoCER", "FIELArchivoKEY", "FIELCertificatePassword"});
}

std::string fileBase64(std::string_view path) {
    return core::encodeBytesBase64(fs::readBytes(fs::localPath(path)));
}

}  // namespace cfdi::pac::sf
