#include "printing/printers/diagnostics.h"

#include <iostream>
#include <mutex>

#include "platform/automation/error.h"

namespace printers {

namespace {

std::mutex sinkMutex;

DiagnosticSink& sink() {
    static DiagnosticSink value;
    return value;
}

}  // namespace

void recordSkipped(std::string_view component, std::string_view step, std::string_view description) {
    std::string line = std::string(component) + ": " + std::string(step) + " skipped: " + std::string(description);
    std::lock_guard lock(sinkMutex);
    if (sink())
        sink()(line);
    else
        std::clog << line << '\n';
}

void recordSkipped(std::string_view component, std::string_view step, const std::exception& failure) {
    const auto* error = dynamic_cast<const automation::AutomationError*>(&failure);
    recordSkipped(component, step, error ? std::string_view(error->description()) : std::string_view(failure.what()));
}

void setDiagnosticSink(DiagnosticSink value) {
    std::lock_guard lock(sinkMutex);
    sink() = std::move(value);
}

}  // namespace printers
