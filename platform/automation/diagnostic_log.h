#pragma once
// The diagnostic log of the process: where a failure that is not shown as it stands is written
// down as it was raised (the database's, runtime's or library's own text), for whoever looks
// into it later. No secret is ever passed here. core/diagnostics.h writes the lines of the
// operations that skip a failing statement through it; clerk_words.h the original text of a
// failure it turned into the clerk's words.

#include <functional>
#include <string>
#include <string_view>

namespace automation {

// One line.
void logDiagnostic(std::string_view line);

// Where the lines go: standard error by default; a test or the host may take them instead.
// An empty sink restores the default.
using DiagnosticSink = std::function<void(const std::string& line)>;
void setDiagnosticSink(DiagnosticSink sink);

}  // namespace automation
