#pragma once
// Where the printer toolkit and the label component record a step they skipped: the diagnostic
// log, one line per failure ("<component>: <step> skipped: <description>"). No secret is ever
// passed here.

#include <exception>
#include <functional>
#include <string>
#include <string_view>

namespace printers {

void recordSkipped(std::string_view component, std::string_view step, std::string_view description);
// The description of an automation error, else the exception's text.
void recordSkipped(std::string_view component, std::string_view step, const std::exception& failure);

// Where the lines go: standard error by default; a test or the host may take them instead.
// An empty sink restores the default.
using DiagnosticSink = std::function<void(const std::string& line)>;
void setDiagnosticSink(DiagnosticSink sink);

}  // namespace printers
