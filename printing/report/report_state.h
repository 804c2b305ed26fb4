#pragma once
// What every Main object of one thread shares between reports.

#include <cstdint>
#include <string>

#include "platform/db/database.h"

namespace report {

struct ReportState {
    db::DatabaseRef ReportDatabase;    // the database of the last report; kept, never closed
    std::int16_t ReportLanguage = 1;   // the multilingual column of TRANSLATE tags
    std::string URLImages;             // prefix of picture addresses; empty until set
};

ReportState& reportState();

}  // namespace report
