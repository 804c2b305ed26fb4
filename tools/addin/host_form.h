#pragma once
// The driver plays the host's main form: components call it back by member name to open a
// document they have just created.

#include <ostream>

#include "platform/automation/object.h"

namespace addin {

class HostForm : public automation::Object {
public:
    explicit HostForm(std::ostream& out) : out_(out) {}
    const automation::ClassInfo& classInfo() const override;
    void openDocument(const std::string& kind, std::int32_t id);

private:
    std::ostream& out_;
};

}  // namespace addin
