#pragma once
// One print job as the spooler reported it at the last refresh of its printer's job list. A
// record never changes once made; the next refresh makes a new one, which carries over only the
// largest size and page count seen for the same job.

#include <chrono>
#include <cstdint>
#include <string>

#include "platform/print/spooler.h"
#include "platform/runtime/date.h"
#include "printing/printers/dev_mode.h"

namespace printers {

class CPrinterJobInfo {
public:
    // A snapshot of the job's record.
    explicit CPrinterJobInfo(const print::JobRecord& record);

    bool IsPaused() const { return (job_.status & print::job_status::Paused) != 0; }
    std::int32_t SizeMax() const { return sizeMax_; }
    std::int32_t TotalPagesMax() const { return totalPagesMax_; }
    const std::string& Datatype() const { return job_.datatype; }
    const CDevMode& DevMode() const { return devMode_; }
    const std::string& Document() const { return job_.document; }
    const std::string& DriverName() const { return job_.driverName; }
    std::int32_t JobId() const { return job_.id; }
    const std::string& MachineName() const { return job_.machineName; }
    const std::string& NotifyName() const { return job_.notifyName; }
    std::int32_t PagesPrinted() const { return job_.pagesPrinted; }
    const std::string& Parameters() const { return job_.parameters; }
    std::int32_t Position() const { return job_.position; }
    const std::string& PrinterName() const { return job_.printerName; }
    const std::string& PrintProcessor() const { return job_.printProcessor; }
    std::int32_t Priority() const { return job_.priority; }
    std::int32_t Size() const { return job_.size; }
    // The submission time in local time, to the second.
    runtime::Date Submitted() const { return SystemTimeToDate(job_.submitted, true); }
    std::int32_t StartTime() const { return job_.startTime; }
    std::int32_t Status() const { return job_.status; }
    // The spooler's own text when it gives one, else the texts of the status bits.
    std::string StatusText() const;
    std::int32_t Time() const { return job_.time; }
    std::int32_t TotalPages() const { return job_.totalPages; }
    std::int32_t UntilTime() const { return job_.untilTime; }
    const std::string& UserName() const { return job_.userName; }

    // A UTC time as a date, turned into local time by the system's current time-zone rules
    // when asked to.
    static runtime::Date SystemTimeToDate(std::chrono::sys_seconds time, bool toLocal);

private:
    friend class CPrinterJobs;
    void TrackSizeMax(std::int32_t value);
    void TrackTotalPagesMax(std::int32_t value);

    print::JobRecord job_;
    CDevMode devMode_;
    std::int32_t sizeMax_ = 0;
    std::int32_t totalPagesMax_ = 0;
};

// The text of a job's status bits: "Paused", "Error" and "User Intervention Required" replace
// what came before them, the others are appended with " - " between them; no bit gives "".
std::string jobStatusText(std::int32_t status);

}  // namespace printers
