#include "printing/printers/printer_jobs.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <utility>

#include "platform/automation/error.h"

namespace printers {

namespace {

// Collection keys are matched without regard to letter case.
bool sameKey(const std::string& a, const std::string& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](unsigned char x, unsigned char y) {
        return std::tolower(x) == std::tolower(y);
    });
}

}  // namespace

std::string CPrinterJobs::keyOf(std::int32_t jobId) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "%X", static_cast<std::uint32_t>(jobId));
    return hex;
}

void CPrinterJobs::setDeviceName(std::string name) {
    deviceName_ = std::move(name);
    Refresh();
}

void CPrinterJobs::Refresh() {
    std::vector<JobRef> fresh;
    try {
        // The enumeration answers for the job count as well: a printer without jobs lists none.
        for (const auto& record : print::current()->jobs(deviceName_)) {
            auto job = std::make_shared<CPrinterJobInfo>(record);
            if (const auto earlier = FindJob(record.id)) {
                job->TrackSizeMax(earlier->SizeMax());
                job->TrackTotalPagesMax(earlier->TotalPagesMax());
            }
            fresh.push_back(std::move(job));
        }
        error_ = 0;
    } catch (const print::SpoolerError& e) {
        error_ = e.code();  // an unknown printer included
        fresh.clear();
    }
    jobs_ = std::move(fresh);
}

std::int32_t CPrinterJobs::GetJobCount() {
    try {
        if (const auto printer = print::current()->findPrinter(deviceName_)) {
            error_ = 0;
            return printer->jobs;
        }
        error_ = print::spooler_error::InvalidPrinterName;
    } catch (const print::SpoolerError& e) {
        error_ = e.code();
    }
    return 0;
}

std::int32_t CPrinterJobs::Count() {
    // The number of items held, after a fresh read when the spooler's count says the list is
    // out of date; the spooler's count alone may disagree with what its enumeration returned.
    if (GetJobCount() != static_cast<std::int32_t>(jobs_.size())) Refresh();
    return static_cast<std::int32_t>(jobs_.size());
}

CPrinterJobs::JobRef CPrinterJobs::Item(const automation::Variant& index) const {
    if (index.isText()) {
        const std::string& key = *index.get<std::string>();
        for (const auto& job : jobs_)
            if (sameKey(keyOf(job->JobId()), key)) return job;
        automation::raise(automation::errors::InvalidCall, "Invalid procedure call or argument");
    }
    const std::int32_t place = index.toLong();
    if (place < 1 || place > static_cast<std::int32_t>(jobs_.size()))
        automation::raise(automation::errors::SubscriptOutOfRange, "Subscript out of range");
    return jobs_[static_cast<std::size_t>(place - 1)];
}

CPrinterJobs::JobRef CPrinterJobs::FindJob(std::int32_t JobId) const {
    auto found = std::find_if(jobs_.begin(), jobs_.end(), [JobId](const JobRef& job) { return job->JobId() == JobId; });
    return found == jobs_.end() ? nullptr : *found;
}

bool CPrinterJobs::ControlJob(std::int32_t JobId, print::JobControl command) {
    bool reached = false;
    bool done = false;
    try {
        auto spooler = print::current();
        if (spooler->findPrinter(deviceName_)) {
            reached = true;
            done = spooler->controlJob(deviceName_, JobId, command);
        }
    } catch (const print::SpoolerError&) {
        // Reported by the result alone, as a refused command is.
        done = false;
    }
    if (reached) Refresh();
    return done;
}

bool CPrinterJobs::ControlCancel(std::int32_t JobId) { return ControlJob(JobId, print::JobControl::Cancel); }
bool CPrinterJobs::ControlRestart(std::int32_t JobId) { return ControlJob(JobId, print::JobControl::Restart); }
bool CPrinterJobs::ControlResume(std::int32_t JobId) { return ControlJob(JobId, print::JobControl::Resume); }
bool CPrinterJobs::ControlPause(std::int32_t JobId) { return ControlJob(JobId, print::JobControl::Pause); }

bool CPrinterJobs::MoveJobPosition(std::int32_t JobId, std::int32_t delta) {
    try {
        auto spooler = print::current();
        // Moving a job takes the right to administer the printer.
        if (!spooler->canAdminister(deviceName_)) return false;
        const auto queue = spooler->jobs(deviceName_);
        const auto job = std::find_if(queue.begin(), queue.end(),
                                      [JobId](const print::JobRecord& record) { return record.id == JobId; });
        if (job == queue.end()) return false;
        return spooler->setJobPosition(deviceName_, JobId, job->position + delta);
    } catch (const print::SpoolerError&) {
        return false;  // reported by the result alone
    }
}

bool CPrinterJobs::PositionMoveDown(std::int32_t JobId) { return MoveJobPosition(JobId, +1); }
bool CPrinterJobs::PositionMoveUp(std::int32_t JobId) { return MoveJobPosition(JobId, -1); }

}  // namespace printers
