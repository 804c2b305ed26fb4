#include "platform/print/fake_spooler.h"

#include <algorithm>

namespace print {

FakeSpooler::Printer* FakeSpooler::find(std::string_view name) {
    for (auto& printer : printers_)
        if (samePrinterName(printer.record.printerName, name)) return &printer;
    return nullptr;
}

const FakeSpooler::Printer* FakeSpooler::find(std::string_view name) const {
    return const_cast<FakeSpooler*>(this)->find(name);
}

void FakeSpooler::checkFailure() const {
    if (failure_ != 0) throw SpoolerError(failure_, errorText(failure_));
}

PrinterRecord FakeSpooler::read(Printer& printer) {
    ++printer.reads;
    if (!printer.scriptedStatus.empty()) {
        printer.record.status = printer.scriptedStatus.front();
        if (printer.scriptedStatus.size() > 1) printer.scriptedStatus.pop_front();
        else printer.scriptedStatus.clear();
    }
    PrinterRecord record = printer.record;
    record.jobs = static_cast<std::int32_t>(printer.jobs.size());
    record.attributes &= ~printer_attribute::Default;
    if (samePrinterName(default_, record.printerName)) record.attributes |= printer_attribute::Default;
    return record;
}

void FakeSpooler::addPrinter(PrinterRecord record) {
    std::lock_guard lock(mutex_);
    if ((record.attributes & printer_attribute::Default) != 0) default_ = record.printerName;
    if (Printer* existing = find(record.printerName)) {
        existing->record = std::move(record);
        return;
    }
    printers_.push_back({std::move(record), {}, {}, 0});
}

void FakeSpooler::removePrinter(std::string_view name) {
    std::lock_guard lock(mutex_);
    std::erase_if(printers_, [name](const Printer& p) { return samePrinterName(p.record.printerName, name); });
    if (samePrinterName(default_, name)) default_.clear();
}

void FakeSpooler::setStatus(std::string_view name, std::int32_t status) {
    std::lock_guard lock(mutex_);
    if (Printer* printer = find(name)) {
        printer->scriptedStatus.clear();
        printer->record.status = status;
    }
}

void FakeSpooler::scriptStatus(std::string_view name, std::vector<std::int32_t> statuses) {
    std::lock_guard lock(mutex_);
    if (Printer* printer = find(name)) printer->scriptedStatus.assign(statuses.begin(), statuses.end());
}

void FakeSpooler::addJob(std::string_view printer, JobRecord job) {
    std::lock_guard lock(mutex_);
    if (Printer* p = find(printer)) p->jobs.push_back(std::move(job));
}

void FakeSpooler::removeJob(std::string_view printer, std::int32_t jobId) {
    std::lock_guard lock(mutex_);
    if (Printer* p = find(printer)) std::erase_if(p->jobs, [jobId](const JobRecord& j) { return j.id == jobId; });
}

void FakeSpooler::failWith(std::int32_t code) {
    std::lock_guard lock(mutex_);
    failure_ = code;
}

void FakeSpooler::setCanAdminister(bool allowed) {
    std::lock_guard lock(mutex_);
    canAdminister_ = allowed;
}

std::vector<std::string> FakeSpooler::defaultHistory() const {
    std::lock_guard lock(mutex_);
    return defaultHistory_;
}

int FakeSpooler::recordReads(std::string_view name) const {
    std::lock_guard lock(mutex_);
    const Printer* printer = find(name);
    return printer != nullptr ? printer->reads : 0;
}

std::vector<PrinterRecord> FakeSpooler::printers() {
    std::lock_guard lock(mutex_);
    checkFailure();
    std::vector<PrinterRecord> records;
    for (auto& printer : printers_) records.push_back(read(printer));
    return records;
}

std::string FakeSpooler::defaultPrinter() {
    std::lock_guard lock(mutex_);
    checkFailure();
    return default_;
}

bool FakeSpooler::setDefaultPrinter(std::string_view name) {
    std::lock_guard lock(mutex_);
    checkFailure();
    const Printer* target = find(name);
    if (name.empty()) {
        if (!default_.empty()) return true;
        target = printers_.empty() ? nullptr : &printers_.front();
    }
    if (target == nullptr) return false;
    default_ = target->record.printerName;
    defaultHistory_.push_back(default_);
    return true;
}

std::optional<PrinterRecord> FakeSpooler::findPrinter(std::string_view name) {
    std::lock_guard lock(mutex_);
    checkFailure();
    Printer* printer = find(name);
    if (printer == nullptr) return std::nullopt;
    return read(*printer);
}

std::vector<JobRecord> FakeSpooler::jobs(std::string_view printer) {
    std::lock_guard lock(mutex_);
    checkFailure();
    Printer* p = find(printer);
    if (p == nullptr)
        throw SpoolerError(spooler_error::InvalidPrinterName,
                           errorText(spooler_error::InvalidPrinterName) + " (" + std::string(printer) + ")", std::string(printer));
    std::vector<JobRecord> jobs = p->jobs;
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        jobs[i].position = static_cast<std::int32_t>(i + 1);
        if (jobs[i].printerName.empty()) jobs[i].printerName = p->record.printerName;
    }
    return jobs;
}

bool FakeSpooler::controlPrinter(std::string_view printer, PrinterControl command) {
    std::lock_guard lock(mutex_);
    checkFailure();
    Printer* p = find(printer);
    if (p == nullptr || !canAdminister_) return false;
    switch (command) {
    case PrinterControl::Pause: p->record.status |= printer_status::Paused; break;
    case PrinterControl::Resume: p->record.status &= ~printer_status::Paused; break;
    case PrinterControl::Purge: p->jobs.clear(); break;
    }
    return true;
}

bool FakeSpooler::controlJob(std::string_view printer, std::int32_t jobId, JobControl command) {
    std::lock_guard lock(mutex_);
    checkFailure();
    Printer* p = find(printer);
    if (p == nullptr) return false;
    auto job = std::find_if(p->jobs.begin(), p->jobs.end(), [jobId](const JobRecord& j) { return j.id == jobId; });
    if (job == p->jobs.end()) return false;
    switch (command) {
    case JobControl::Pause: job->status |= job_status::Paused; break;
    case JobControl::Resume: job->status &= ~job_status::Paused; break;
    case JobControl::Restart: job->status = (job->status & ~(job_status::Error | job_status::Paused)) | job_status::Restart; break;
    case JobControl::Cancel: p->jobs.erase(job); break;
    }
    return true;
}

bool FakeSpooler::setJobPosition(std::string_view printer, std::int32_t jobId, std::int32_t position) {
    std::lock_guard lock(mutex_);
    checkFailure();
    Printer* p = find(printer);
    if (p == nullptr || position < 1 || position > static_cast<std::int32_t>(p->jobs.size())) return false;
    auto job = std::find_if(p->jobs.begin(), p->jobs.end(), [jobId](const JobRecord& j) { return j.id == jobId; });
    if (job == p->jobs.end()) return false;
    JobRecord moved = std::move(*job);
    p->jobs.erase(job);
    p->jobs.insert(p->jobs.begin() + (position - 1), std::move(moved));
    return true;
}

bool FakeSpooler::canAdminister(std::string_view printer) {
    std::lock_guard lock(mutex_);
    checkFailure();
    return canAdminister_ && find(printer) != nullptr;
}

void FakeSpooler::printText(std::string_view printer, std::string_view title, std::string_view text) {
    std::lock_guard lock(mutex_);
    checkFailure();
    const Printer* p = find(printer);
    if (p == nullptr) throw SpoolerError(spooler_error::InvalidPrinterName, errorText(spooler_error::InvalidPrinterName));
    printed_.push_back({p->record.printerName, std::string(title), std::string(text)});
}

std::vector<FakeSpooler::PrintedText> FakeSpooler::printed() const {
    std::lock_guard lock(mutex_);
    return printed_;
}

}  // namespace print
