#pragma once
// What the document model reads of the component around it: the host context and account
// settings of the thread, the settings, the documents folder and file names, the progress
// window, the outside signing component, and for clsDocuments.Load (the loader's work) the
// account service's identifier of a document. All of it lives in folders built on the model
// (the entry-class folder, cfdi/model_services.h, and the run, cfdi/run/operations.h), which the
// model cannot call: they plug these in when the component loads. Each one that has no default
// and is not plugged in raises "La operación <name> no está disponible" when it is needed.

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
    // GetParameter: the setting's value, Empty when there is none. Default: the settings table
    // the host database on `connection` has (core::sellaroSettingsTable).
    std::function<automation::Variant(std::string_view key)> getParameter;
    // ValidRFC of the component. Default: the shared tax-id check of the core helpers.
    std::function<bool(std::string_view rfc)> validRfc;
    // GetCFDDocumentsFolder (a folder ending in a separator) and BuildCFDFileName. No default.
    std::function<std::string()> documentsFolder;
    std::function<std::string(std::int32_t documentId, std::string_view extension)> buildCfdFileName;
    // The process row of the progress window: the value and the maximum of its bar
    // `pgbStatusProcess` and the text of its label `lblStatusProcess`. Default: nothing is shown.
    std::function<void(int value)> showProcessStep;
    std::function<void(int maximum)> setProcessMaximum;
    std::function<void(std::string_view text)> showProcessText;
    // GetDocumentCFDID: the identifier the CFDI account service gives for the document (its
    // DocumentID with any range offset), or 0 after the service's own message when it cannot be
    // reached. No default.
    std::function<std::int32_t(std::int32_t documentId)> getDocumentCfdId;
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
void setProcessMaximum(int maximum);
void showProcessText(std::string_view text);
std::int32_t getDocumentCfdId(std::int32_t documentId);
// The host id of a model's DocumentID, the id the clerk selected: the "CFDDocumentIDRange"
// offset (n × 1000000 for a setting n above 0) taken off, unless that gives a negative id.
std::int32_t hostDocumentId(std::int32_t documentId);
// The same with the setting's value given.
std::int32_t hostDocumentId(std::int32_t documentId, const automation::Variant& idRange);
std::filesystem::path componentFolder();
automation::ObjectRef createSealSigner();

}  // namespace cfdi::model
