#include "core/component.h"

namespace core {

namespace {

std::string& name() {
    static std::string value = "Orrick";
    return value;
}

}  // namespace

const std::string& componentName() { return name(); }

void setComponentName(std::string value) { name() = std::move(value); }

const void* componentAddress() { return reinterpret_cast<const void*>(&componentAddress); }

}  // namespace core
