#include "printing/report/diagnostics.h"

#include <iostream>

#include "platform/automation/error.h"

namespace report {

void recordSkipped(std::string_view step, const std::exception& failure) {
    const auto* error = dynamic_cast<const automation::AutomationError*>(&failure);
    std::clog << "Brantly: " << step << " skipped: " << (error ? error->description() : failure.what()) << '\n';
}

}  // namespace report
