#include "core/diagnostics.h"

#include <iostream>
#include <mutex>

#include "core/component.h"
#include "platform/automation/error.h"

namespace core {

namespace {

std::mutex sinkMutex;

DiagnosticSink& sink() {
    static DiagnosticSink value;
    return value;
}

}  // namespace

void logSkippedFailure(std::string_view operation, std::string_view description) {
    std::string line = componentName() + ": " + std::string(operation) + ": skipped: " + std::string(description);
    std::lock_guard lock(sinkMutex);
    if (sink())
        sink()(line);
    else
        std::clog << line << '\n';
}

void logSkippedFailure(std::string_view operation, const std::exception& failure) {
    logSkippedFailure(operation, automation::describeFailure(failure));
}

void setDiagnosticSink(DiagnosticSink value) {
    std::lock_guard lock(sinkMutex);
    sink() = std::move(value);
}

}  // namespace core
