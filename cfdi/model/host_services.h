#pragma once
// What the document model reads of the component around it: the host context and account
// settings of the thread, the settings, the documents folder and file names, the progress
// window, and the outside signing component. The entry-class folder plugs these in when the
// component loads (it is built after this folder); each one that has no default and is not
// plugged in raises "La operación <name> no está disponible" when it is needed.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "platform/automation/object.h"
#include "platform/automation/variant.h"
#include "platform/db/connection.h"

namespace cfdi::model {

struct HostServices {
    // `Conn` of the host context: the host's open connection, never closed here. No default.
    std::function<db::Connection*()> connection;
    // `DataStructureVersion` (9 older layout, 10 newer) and `CFDIBusinessEntityID` of the host
    // context. No default.
    std::function<std::int32_t()> dataStructureVersion;
    std::function<std::int32_t()> cfdiBusinessEntityId;
    // `PAC` of the account settings (1 full service, 2 and 3 take a locally sealed CFDI). No
    // default.
    std::function<std::int32_t()> accountPac;
    // GetParameter: the setting's value, Empty when there is none. Default: the host settings
    // table of the layout (`engParameter` in layout 10, `engParameters` otherwise) on
    // `connection`.
    std::function<automation::Variant(std::string_view key)> getParameter;
    // ValidRFC of the component. Default: the shared tax-id check of the core helpers.
    std::function<bool(std::string_view rfc)> validRfc;
    // GetCFDDocumentsFolder (a folder ending in a separator) and BuildCFDFileName. No default.
    std::function<std::string()> documentsFolder;
    std::function<std::string(std::int32_t documentId, std::string_view extension)> buildCfdFileName;
    // Sets the value of the process bar `pgbStatusProcess` of the progress window. Default:
    // nothing is shown.
    std::function<void(int value)> showProcessStep;
    // The component's folder, where the templates and the stylesheet lie. Default: the
    // component folder of the platform under the component's name.
    std::function<std::filesystem::path()> componentFolder;
    // Creates the outside signing component. Default: creation by its class identifier
    // through the class registry.
    std::function<automation::ObjectRef()> createSealSigner;
};

// The process's services; set its members when the component loads (tests set and reset them).
HostServices& hostServices();
void resetHostServices();

// Each service, or its default, or the "not available" error.
db::Connection* hostConnection();
std::int32_t dataStructureVersion();
std::int32_t cfdiBusinessEntityId();
std::int32_t accountPac();
automation::Variant getParameter(std::string_view key);
bool validRfc(std::string_view rfc);
std::string documentsFolder();
std::string buildCfdFileName(std::int32_t documentId, std::string_view extension);
void showProcessStep(int value);
std::filesystem::path componentFolder();
automation::ObjectRef createSealSigner();

}  // namespace cfdi::model
