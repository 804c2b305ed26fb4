#include "printing/printers/printer_job_info.h"

#include <ctime>

namespace printers {

CPrinterJobInfo::CPrinterJobInfo(const print::JobRecord& record) : job_(record) {
    devMode_.LoadFromPointer(record.devMode);
    TrackSizeMax(record.size);
    TrackTotalPagesMax(record.totalPages);
}

void CPrinterJobInfo::TrackSizeMax(std::int32_t value) {
    if (value > sizeMax_) sizeMax_ = value;
}

void CPrinterJobInfo::TrackTotalPagesMax(std::int32_t value) {
    if (value > totalPagesMax_) totalPagesMax_ = value;
}

std::string CPrinterJobInfo::StatusText() const {
    if (!job_.statusText.empty()) return job_.statusText;
    return jobStatusText(job_.status);
}

runtime::Date CPrinterJobInfo::SystemTimeToDate(std::chrono::sys_seconds time, bool toLocal) {
    const std::time_t seconds = static_cast<std::time_t>(time.time_since_epoch().count());
    std::tm parts{};
    if (toLocal)
        ::localtime_r(&seconds, &parts);
    else
        ::gmtime_r(&seconds, &parts);
    return runtime::fromCivil(parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min,
                              parts.tm_sec);
}

std::string jobStatusText(std::int32_t status) {
    namespace js = print::job_status;
    struct Bit {
        std::int32_t bit;
        const char* text;
        bool replaces;
    };
    static constexpr Bit bits[] = {
        {js::Paused, "Paused", true},        {js::Error, "Error", true},
        {js::UserIntervention, "User Intervention Required", true},
        {js::Offline, "Offline", false},     {js::PaperOut, "Paper Out", false},
        {js::Deleting, "Deleting...", false}, {js::Spooling, "Spooling...", false},
        {js::Printing, "Printing...", false}, {js::Restart, "Restarting...", false},
        {js::Printed, "Printed", false},     {js::Deleted, "Deleted", false},
        {js::BlockedDevq, "Cannot Print", false},
    };
    std::string text;
    for (const Bit& b : bits) {
        if ((status & b.bit) == 0) continue;
        if (b.replaces)
            text = b.text;
        else
            text += (text.empty() ? "" : " - ") + std::string(b.text);
    }
    return text;
}

}  // namespace printers
