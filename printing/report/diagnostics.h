#pragma once
// Where the report component records a step it skipped: the diagnostic log, one line per
// failure ("Brantly: <step> skipped: <description>"). No secret is ever passed here.

#include <exception>
#include <functional>
#include <string>
#include <string_view>

namespace report {

void recordSkipped(std::string_view step, const std::exception& failure);

// Where the lines go: standard error by default; a test or the host may take them instead.
// An empty sink restores the default.
using DiagnosticSink = std::function<void(const std::string& line)>;
void setDiagnosticSink(DiagnosticSink sink);

}  // namespace report
