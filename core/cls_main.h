#pragma once
// Orrick's entry class `clsMain`, created by the host as "Orrick.clsMain". The host fills in the
// context of the list it shows (connection, selected rows, module, user), calls one operation
// directly or by name through ExecuteFunction, then reads RefreshGrid to decide whether to
// reload its list.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/automation/object.h"
#include "platform/runtime/date.h"

namespace core {

class ClsMain : public automation::Object {
public:
    ClsMain() = default;
    // Releasing any instance closes the thread's CFD server connection; the host's connection
    // stays open, it belongs to the host.
    ~ClsMain() override;

    const automation::ClassInfo& classInfo() const override;

    // Instance values.
    bool refreshGrid() const { return refreshGrid_; }
    void setRefreshGrid(bool value) { refreshGrid_ = value; }
    std::int32_t groupId() const { return groupId_; }
    void setGroupId(std::int32_t value) { groupId_ = value; }
    std::int32_t userId() const { return userId_; }
    void setUserId(std::int32_t value) { userId_ = value; }
    std::int32_t moduleId() const { return moduleId_; }
    void setModuleId(std::int32_t value) { moduleId_ = value; }
    const automation::ObjectRef& frmTV() const { return frmTV_; }
    void setFrmTV(automation::ObjectRef value) { frmTV_ = std::move(value); }
    std::int32_t clientOrderId() const { return clientOrderId_; }
    void setClientOrderId(std::int32_t value) { clientOrderId_ = value; }

    // Per-thread values, set through any instance (see thread_state.h).
    static void setConn(const automation::ObjectRef& connection);  // a db::Connection, or Nothing
    static void setAllIds(std::string allIds);
    static void setSoftwareVersion(std::string version);
    static const std::string& softwareVersion();

    // Runs the operation of that name (exact, case-sensitive); an unknown name does nothing.
    // Errors of the operation reach the caller.
    void executeFunction(const std::string& functionName);
    void hello() {}
    // Shows the raw selection text.
    void execute();
    // Toggles `Validated` of the selected rows of the module's table.
    void validate();

    // The host callback: asks the host's main form to show a document just created. Fails when
    // `frmTV` is not set or has no OpenDocument.
    void openDocument(const std::string& kind, std::int32_t documentId);

private:
    bool refreshGrid_ = false;
    std::int32_t groupId_ = 0;
    std::int32_t userId_ = 0;
    std::int32_t moduleId_ = 0;
    automation::ObjectRef frmTV_;
    std::int32_t clientOrderId_ = 0;
};

std::shared_ptr<ClsMain> createClsMain();

}  // namespace core
