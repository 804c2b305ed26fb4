#pragma once
// Where the report component records a step it skipped: the diagnostic log (standard error,
// one line per failure, prefixed with the component's name).

#include <exception>
#include <string_view>

namespace report {

void recordSkipped(std::string_view step, const std::exception& failure);

}  // namespace report
