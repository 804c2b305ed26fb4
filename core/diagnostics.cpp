#include "core/diagnostics.h"

#include <string>

#include "core/component.h"
#include "platform/automation/error.h"

namespace core {

void logSkippedFailure(std::string_view operation, std::string_view description) {
    automation::logDiagnostic(componentName() + ": " + std::string(operation) + ": skipped: " + std::string(description));
}

void logSkippedFailure(std::string_view operation, const std::exception& failure) {
    logSkippedFailure(operation, automation::describeFailure(failure));
}

}  // namespace core
