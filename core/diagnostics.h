#pragma once
// The diagnostic log: where an operation that skips a failing statement and goes on writes
// down what failed. Descriptions are the database's or runtime's own texts; no secret is ever
// passed here.

#include <exception>
#include <functional>
#include <string>
#include <string_view>

namespace core {

// One line: the component, the operation and the failure's description.
void logSkippedFailure(std::string_view operation, std::string_view description);
// The same with the failure's own description (an automation error's, else what() says).
void logSkippedFailure(std::string_view operation, const std::exception& failure);

// Where the lines go: standard error by default; a test or the host may take them instead.
// An empty sink restores the default.
using DiagnosticSink = std::function<void(const std::string& line)>;
void setDiagnosticSink(DiagnosticSink sink);

}  // namespace core
