#pragma once
// The job list of one printer, as the spooler reported it at the last refresh: the jobs in
// queue order, each a CPrinterJobInfo reachable by its place (from 1) or by its key, the job
// number in capital hexadecimal without prefix (job 26 is "1A"). Spooler failures raise
// nothing: a printer that cannot be read gives an empty list and leaves its error code in
// GetPrinterError; control commands answer false.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/automation/variant.h"
#include "platform/print/spooler.h"
#include "printing/printers/printer_job_info.h"

namespace printers {

class CPrinterJobs {
public:
    using JobRef = std::shared_ptr<const CPrinterJobInfo>;

    const std::string& DeviceName() const { return deviceName_; }
    // Stores the name and reads the list.
    void setDeviceName(std::string name);

    // The spooler's count of the printer's jobs; the list is read again first when it holds a
    // different number of records.
    std::int32_t Count();
    // The record at a place (from 1) or under a key; raises "Subscript out of range" for a place
    // and "Invalid procedure call or argument" for a key the list does not hold.
    JobRef Item(const automation::Variant& index) const;
    // A spooler error code from the last read, 0 when none.
    std::int32_t GetPrinterError() const { return error_; }
    // The records, in queue order (what enumeration hands out).
    const std::vector<JobRef>& NewEnum() const { return jobs_; }
    auto begin() const { return jobs_.begin(); }
    auto end() const { return jobs_.end(); }

    // Job control; the list is read again afterwards when the printer could be reached.
    bool ControlCancel(std::int32_t JobId);
    bool ControlRestart(std::int32_t JobId);
    bool ControlResume(std::int32_t JobId);
    bool ControlPause(std::int32_t JobId);
    // One place towards the end (down) or the front (up) of the queue. The held records keep
    // their old places until the next refresh.
    bool PositionMoveDown(std::int32_t JobId);
    bool PositionMoveUp(std::int32_t JobId);

    // Reads the list again: every record is new; a job seen before keeps its largest size and
    // page count.
    void Refresh();

    // The key of a job number.
    static std::string keyOf(std::int32_t jobId);

private:
    std::int32_t GetJobCount();
    JobRef FindJob(std::int32_t JobId) const;
    bool ControlJob(std::int32_t JobId, print::JobControl command);
    bool MoveJobPosition(std::int32_t JobId, std::int32_t delta);

    std::string deviceName_;
    std::int32_t error_ = 0;
    std::vector<JobRef> jobs_;
};

}  // namespace printers
