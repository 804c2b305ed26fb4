#pragma once
// The diagnostic log (platform/automation/diagnostic_log.h): where an operation that skips a
// failing statement and goes on writes down what failed. Descriptions are the database's or
// runtime's own texts; no secret is ever passed here.

#include <exception>
#include <string_view>

#include "platform/automation/diagnostic_log.h"

namespace core {

// One line: the component, the operation and the failure's description.
void logSkippedFailure(std::string_view operation, std::string_view description);
// The same with the failure's own description (an automation error's, else what() says).
void logSkippedFailure(std::string_view operation, const std::exception& failure);

// Where the lines go (the process's one log, shared with the platform's lines).
using automation::DiagnosticSink;
using automation::setDiagnosticSink;

}  // namespace core
