#pragma once
// A spooler held in memory, for tests: printers, the default printer and jobs are set up by
// the test, status changes can be scripted per read, and every change of the default is kept
// so that a test can see a default switched and restored.

#include <deque>
#include <map>
#include <mutex>

#include "platform/print/spooler.h"

namespace print {

class FakeSpooler : public Spooler {
public:
    // Set-up. A printer is known by record.printerName; a record with the default bit in its
    // attributes becomes the default printer. The `jobs` count and the default bit of the
    // records read back are the fake's own.
    void addPrinter(PrinterRecord record);
    void removePrinter(std::string_view name);
    void setStatus(std::string_view name, std::int32_t status);
    // The next reads of the printer's record (findPrinter, printer, printers) answer these
    // statuses one by one; the last one then stays.
    void scriptStatus(std::string_view name, std::vector<std::int32_t> statuses);
    void addJob(std::string_view printer, JobRecord job);  // at the end of the queue
    void removeJob(std::string_view printer, std::int32_t jobId);
    // Every call raises SpoolerError with this code (0: no failure), as an unreachable spooler.
    void failWith(std::int32_t code);
    void setCanAdminister(bool allowed);

    // What happened.
    std::vector<std::string> defaultHistory() const;  // names made default by setDefaultPrinter
    int recordReads(std::string_view name) const;     // reads of the printer's record

    std::vector<PrinterRecord> printers() override;
    std::string defaultPrinter() override;
    bool setDefaultPrinter(std::string_view name) override;
    std::optional<PrinterRecord> findPrinter(std::string_view name) override;
    std::vector<JobRecord> jobs(std::string_view printer) override;
    bool controlPrinter(std::string_view printer, PrinterControl command) override;
    bool controlJob(std::string_view printer, std::int32_t jobId, JobControl command) override;
    bool setJobPosition(std::string_view printer, std::int32_t jobId, std::int32_t position) override;
    bool canAdminister(std::string_view printer) override;
    void printText(std::string_view printer, std::string_view title, std::string_view text) override;

    struct PrintedText {
        std::string printer, title, text;
    };
    std::vector<PrintedText> printed() const;

private:
    struct Printer {
        PrinterRecord record;
        std::deque<std::int32_t> scriptedStatus;
        std::vector<JobRecord> jobs;
        int reads = 0;
    };

    Printer* find(std::string_view name);
    const Printer* find(std::string_view name) const;
    PrinterRecord read(Printer& printer);
    void checkFailure() const;

    mutable std::mutex mutex_;
    std::vector<Printer> printers_;  // in the order added
    std::string default_;
    std::vector<std::string> defaultHistory_;
    std::int32_t failure_ = 0;
    bool canAdminister_ = true;
    std::vector<PrintedText> printed_;
};

}  // namespace print
