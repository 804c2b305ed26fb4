#include "cfdi/model/host_services.h"
#include "core/named_operations.h"

#include "core/component.h"
#include "core/data_access.h"
#include "core/operations.h"
#include "core/tax_ids.h"
#include "core/to_number.h"
#include "platform/automation/error.h"
#include "platform/automation/registry.h"
#include "platform/fs/component_folder.h"

namespace cfdi::model {

namespace {

// The signing component's class identifier: the only name the system knows it by.
constexpr const char* SealSignerClassId = "{04DF292E-58E3-492B-9D63-494D7FD4EFFF}";

template <class Fn>
const Fn& require(const Fn& fn, const char* name) {
    if (!fn) core::raiseOperationNotAvailable(name);
    return fn;
}

}  // namespace

HostServices& hostServices() {
    static HostServices services;
    return services;
}

void resetHostServices() { hostServices() = HostServices{}; }

db::Connection* hostConnection() { return require(hostServices().connection, "Conn")(); }

std::int32_t dataStructureVersion() {
    return require(hostServices().dataStructureVersion, "DataStructureVersion")();
}

std::int32_t cfdiBusinessEntityId() {
    return require(hostServices().cfdiBusinessEntityId, "CFDIBusinessEntityID")();
}

std::int32_t accountPac() { return require(hostServices().accountPac, "PAC")(); }

automation::Variant getParameter(std::string_view key) {
    if (hostServices().getParameter) return hostServices().getParameter(key);
    db::Connection* conn = hostConnection();
    return core::getParameter(conn, key, core::sellaroSettingsTable(conn, dataStructureVersion()));
}

bool validRfc(std::string_view rfc) {
    if (hostServices().validRfc) return hostServices().validRfc(rfc);
    return core::validRfc(rfc);
}

std::string documentsFolder() { return require(hostServices().documentsFolder, "GetCFDDocumentsFolder")(); }

std::string buildCfdFileName(std::int32_t documentId, std::string_view extension) {
    return require(hostServices().buildCfdFileName, "BuildCFDFileName")(documentId, extension);
}

void showProcessStep(int value) {
    if (hostServices().showProcessStep) hostServices().showProcessStep(value);
}

void setProcessMaximum(int maximum) {
    if (hostServices().setProcessMaximum) hostServices().setProcessMaximum(maximum);
}

void showProcessText(std::string_view text) {
    if (hostServices().showProcessText) hostServices().showProcessText(text);
}

std::int32_t getDocumentCfdId(std::int32_t documentId) {
    return require(hostServices().getDocumentCfdId, "GetDocumentCFDID")(documentId);
}

std::int32_t hostDocumentId(std::int32_t documentId) {
    return hostDocumentId(documentId, getParameter("CFDDocumentIDRange"));
}

std::int32_t hostDocumentId(std::int32_t documentId, const automation::Variant& idRange) {
    const double range = core::toNumber(idRange);
    if (range <= 0) return documentId;
    const double id = static_cast<double>(documentId) - range * 1000000.0;
    return id < 0 ? documentId : automation::Variant(id).toLong();
}

std::filesystem::path componentFolder() {
    if (hostServices().componentFolder) return hostServices().componentFolder();
    return fs::componentFolder(core::componentName().c_str(), core::componentAddress());
}

automation::ObjectRef createSealSigner() {
    if (hostServices().createSealSigner) return hostServices().createSealSigner();
    return automation::createObject(SealSignerClassId);
}

}  // namespace cfdi::model
