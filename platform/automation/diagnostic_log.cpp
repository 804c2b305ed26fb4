#include "platform/automation/diagnostic_log.h"

#include <iostream>
#include <mutex>

namespace automation {

namespace {

std::mutex sinkMutex;

DiagnosticSink& sink() {
    static DiagnosticSink value;
    return value;
}

}  // namespace

void logDiagnostic(std::string_view text) {
    const std::string line(text);
    std::lock_guard lock(sinkMutex);
    if (sink())
        sink()(line);
    else
        std::clog << line << '\n';
}

void setDiagnosticSink(DiagnosticSink value) {
    std::lock_guard lock(sinkMutex);
    sink() = std::move(value);
}

}  // namespace automation
