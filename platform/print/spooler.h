#pragma once
// The print spooler as the printer toolkit sees it: the installed printers with their records
// and status, the default printer, each printer's jobs, the device settings, and the control
// commands. One spooler is installed per process; the CUPS spooler is used until another is
// installed (tests install the fake one).
//
// Names are matched without regard to letter case; records spell them as the spooler does.
// Numbers and bits are those of the Windows records (spooler_codes.h); what the underlying
// spooler cannot tell stays 0 or empty. Every call raises SpoolerError when the spooler itself
// cannot be reached.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/automation/clerk_words.h"
#include "platform/print/spooler_codes.h"

namespace print {

// The device settings of a printer or a job (the DEVMODE fields the toolkit reads). `present`
// is false for a record without device settings; then every field is 0 or empty.
struct DeviceSettings {
    bool present = false;
    std::string deviceName;  // at most 31 bytes, as the record's fixed field holds it
    std::string formName;    // "Letter", "A4", ...
    std::int16_t specVersion = 0;
    std::int16_t driverVersion = 0;
    std::int32_t fields = 0;  // devmode::field bits of the fields that are set
    std::int16_t orientation = 0;
    std::int16_t paperSize = 0;
    std::int16_t paperLength = 0;  // tenths of a millimetre
    std::int16_t paperWidth = 0;
    std::int16_t scale = 0;
    std::int16_t copies = 0;
    std::int16_t defaultSource = 0;
    std::int16_t printQuality = 0;  // dots per inch, or a devmode::Quality* value
    std::int16_t color = 0;
    std::int16_t duplex = 0;
    std::int16_t yResolution = 0;
    std::int16_t ttOption = 0;
    std::int16_t collate = 0;
    std::int16_t logPixels = 0;
    std::int32_t bitsPerPel = 0;
    std::int32_t pelsWidth = 0;
    std::int32_t pelsHeight = 0;
    std::int32_t nup = 0;
    std::int32_t displayFrequency = 0;

    bool operator==(const DeviceSettings&) const = default;
};

// One printer's record (PRINTER_INFO_2).
struct PrinterRecord {
    std::string serverName;
    std::string printerName;
    std::string shareName;
    std::string portName;
    std::string driverName;
    std::string comment;
    std::string location;
    std::string separatorFile;
    std::string printProcessor;
    std::string datatype;
    std::string parameters;
    std::int32_t attributes = 0;  // printer_attribute bits
    std::int32_t priority = 0;
    std::int32_t defaultPriority = 0;
    std::int32_t startTime = 0;
    std::int32_t untilTime = 0;
    std::int32_t status = 0;  // printer_status bits; 0 is "ready"
    std::int32_t warnings = 0;  // the bits of status that only warn (toner low): printing goes on
    std::int32_t jobs = 0;    // jobs waiting or printing
    std::int32_t averagePpm = 0;
    DeviceSettings devMode;

    bool operator==(const PrinterRecord&) const = default;
};

// One job's record (JOB_INFO_2).
struct JobRecord {
    std::int32_t id = 0;
    std::string printerName;
    std::string machineName;
    std::string userName;
    std::string document;
    std::string notifyName;
    std::string datatype;
    std::string printProcessor;
    std::string parameters;
    std::string driverName;
    std::string statusText;  // the spooler's own status text; often empty
    std::int32_t status = 0;  // job_status bits
    std::int32_t priority = 0;
    std::int32_t position = 0;  // 1 for the first job in the queue
    std::int32_t startTime = 0;
    std::int32_t untilTime = 0;
    std::int32_t totalPages = 0;
    std::int32_t size = 0;  // bytes
    std::chrono::sys_seconds submitted{};  // UTC
    std::int32_t time = 0;  // milliseconds since the job began printing
    std::int32_t pagesPrinted = 0;
    DeviceSettings devMode;

    bool operator==(const JobRecord&) const = default;
};

enum class PrinterControl { Pause, Resume, Purge };
enum class JobControl { Pause, Resume, Restart, Cancel };

// A spooler call that failed: `code` is the spooler_error value the toolkit keeps.
class SpoolerError : public automation::AutomationError {
public:
    // printer: the printer the call was about, when there was one (the clerk's words name it).
    SpoolerError(std::int32_t code, std::string description, std::string printer = {});
    ~SpoolerError() override;
    std::int32_t code() const noexcept { return code_; }

private:
    std::int32_t code_;
};

// What the user is told when the print service cannot be reached (automation::clerkWords of a
// SpoolerError with ServerUnavailable).
inline constexpr const char* UnreachableMessage = automation::PrintServiceUnreachableWords;

// The system's message for a spooler_error code (as the toolkit's status text shows it), or
// empty for a code it has no message for.
std::string errorText(std::int32_t code);

class Spooler {
public:
    virtual ~Spooler();

    // The installed printers, in the order the spooler lists them.
    virtual std::vector<PrinterRecord> printers() = 0;

    // The default printer's name; empty when there is none.
    virtual std::string defaultPrinter() = 0;

    // Makes `name` the user's default printer. An empty name keeps an existing default (and
    // picks the first printer when there is none). A name no printer has changes nothing and
    // gives false. True when the default afterwards is the printer asked for.
    virtual bool setDefaultPrinter(std::string_view name) = 0;

    // The printer's record; nullopt when no printer has that name.
    virtual std::optional<PrinterRecord> findPrinter(std::string_view name) = 0;

    // The printer's jobs waiting or printing, in queue order. Raises SpoolerError with
    // InvalidPrinterName for an unknown printer.
    virtual std::vector<JobRecord> jobs(std::string_view printer) = 0;

    // Control commands; false when the spooler refused or does not know the printer or job.
    virtual bool controlPrinter(std::string_view printer, PrinterControl command) = 0;
    virtual bool controlJob(std::string_view printer, std::int32_t jobId, JobControl command) = 0;
    // Moves a job to `position` in the queue (1 is the front).
    virtual bool setJobPosition(std::string_view printer, std::int32_t jobId, std::int32_t position) = 0;

    // Whether this user may pause, resume and purge the printer.
    virtual bool canAdminister(std::string_view printer) = 0;

    // Prints a plain-text document as one job on the printer, with the printer's saved
    // options. Raises an automation error with the spooler's message when the job cannot be
    // made or sent; a job made but not sent is cancelled again.
    virtual void printText(std::string_view printer, std::string_view title, std::string_view text) = 0;

    // The printer's record; raises SpoolerError with InvalidPrinterName when it is missing,
    // which is not the same as a printer whose status is 0 (ready).
    PrinterRecord printer(std::string_view name);
};

// The spooler every caller in the process uses. Installing nullptr goes back to CUPS.
void install(std::shared_ptr<Spooler> spooler);
std::shared_ptr<Spooler> current();

// Letter case ignored, as the spooler compares printer names.
bool samePrinterName(std::string_view a, std::string_view b);

}  // namespace print
