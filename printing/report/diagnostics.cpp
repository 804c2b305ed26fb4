#include "printing/report/diagnostics.h"

#include <iostream>
#include <mutex>

#include "platform/automation/error.h"

namespace report {

namespace {

std::mutex sinkMutex;

DiagnosticSink& sink() {
    static DiagnosticSink value;
    return value;
}

}  // namespace

void recordSkipped(std::string_view step, const std::exception& failure) {
    const auto* error = dynamic_cast<const automation::AutomationError*>(&failure);
    std::string line = "Brantly: " + std::string(step) + " skipped: " + (error ? error->description() : failure.what());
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

}  // namespace report
