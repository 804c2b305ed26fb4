#include "cfdi/model/issue_moment.h"

#include <cstdio>

namespace cfdi::model {

std::string issueMoment(runtime::Date moment) {
    const auto civil = runtime::toCivil(moment);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d", civil.year, civil.month, civil.day,
                  civil.hour, civil.minute, civil.second);
    return buffer;
}

std::string issueMoment() { return issueMoment(runtime::now()); }

std::string nextSecond(const std::string& fecha) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (std::sscanf(fecha.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d", &year, &month, &day, &hour, &minute, &second) != 6)
        return fecha;
    return issueMoment(runtime::fromCivil(year, month, day, hour, minute, second + 1));
}

}  // namespace cfdi::model
