#pragma once
// `Sellaro.clsMain`: the one class of the component the host drives. The host hands over its
// connection and the context of the request through eight write-only properties (kept per
// thread, see thread_state.h) and calls one operation, directly or by name through
// ExecuteFunction. The class keeps nothing of its own.

#include <memory>

#include "platform/automation/object.h"

namespace cfdi {

class ClsMain : public automation::Object {
public:
    // Creating an instance sets ShowMsg back to true for its thread.
    ClsMain();
    const automation::ClassInfo& classInfo() const override;
};

std::shared_ptr<ClsMain> createClsMain();

// The property lets, as the host calls them.
void setConn(const automation::ObjectRef& connection);  // a db::Connection, or Nothing
void setSoftwareZVK(const std::string& text);            // exactly "ZVK9" is 9, anything else 10

}  // namespace cfdi
