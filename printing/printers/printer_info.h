#pragma once
// One printer as the spooler reports it, read by name: a snapshot taken by Refresh, with its
// device settings and its job list, plus default-printer handling and control commands. Shared
// by the report and label components.
//
// Between refreshes every property is the snapshot and reading it never reaches the spooler,
// except IsDefault and CanAdminister, which ask anew at every read. Apart from the default
// printer's handling, spooler failures raise nothing here: a printer that cannot be read leaves
// an empty snapshot and its error code in GetPrinterError; commands answer false.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/print/spooler.h"
#include "printing/printers/dev_mode.h"
#include "printing/printers/printer_jobs.h"

namespace printers {

class CPrinterInfo {
public:
    CPrinterInfo();

    const std::string& DeviceName() const { return deviceName_; }
    // Stores the name and takes a snapshot.
    void setDeviceName(std::string name);

    // Whether the spooler's default printer has this name (letter case ignored); asked anew
    // at every call. Raises when the spooler cannot be reached.
    bool IsDefault() const;
    // True makes this printer the default (a name no printer has changes nothing); false does
    // nothing.
    void setIsDefault(bool makeDefault);

    // Whether this user may pause, resume and purge the printer; asked anew at every call.
    bool CanAdminister() const;
    // The name to show: "Laser on srv" for the network printer \\srv\Laser, else DeviceName.
    const std::string& DisplayName() const { return displayName_; }
    // The spooler error of the last snapshot, 0 when the printer was read. A printer that could
    // not be read (unknown name, spooler unreachable) keeps the code, so that it never passes
    // for a ready one.
    std::int32_t GetPrinterError() const { return error_; }
    bool IsPaused() const { return (record_.status & print::printer_status::Paused) != 0; }
    bool IsShared() const { return (record_.attributes & print::printer_attribute::Shared) != 0; }
    // The port is a file ("FILE:", in capitals, anywhere in the port's name).
    bool IsToFile() const { return record_.portName.find("FILE:") != std::string::npos; }
    bool IsLocal() const { return (record_.attributes & print::printer_attribute::Local) != 0; }
    bool IsNetwork() const { return (record_.attributes & print::printer_attribute::Network) != 0; }
    // The system's message for GetPrinterError when there is one, else the text of Status.
    std::string StatusText() const;

    std::int32_t Attributes() const { return record_.attributes; }
    std::int32_t AveragePPM() const { return record_.averagePpm; }
    const std::string& Comment() const { return record_.comment; }
    const std::string& Datatype() const { return record_.datatype; }
    std::int32_t DefaultPriority() const { return record_.defaultPriority; }
    // The device settings of the last snapshot; a new view at every refresh, so a view kept from
    // an earlier one does not change.
    std::shared_ptr<const CDevMode> DevMode() const { return devMode_; }
    const std::string& DriverName() const { return record_.driverName; }
    // The printer's job list, kept for the object's lifetime and read again at every refresh.
    CPrinterJobs& Jobs() { return jobs_; }
    const CPrinterJobs& Jobs() const { return jobs_; }
    const std::string& Location() const { return record_.location; }
    const std::string& Parameters() const { return record_.parameters; }
    const std::string& PortName() const { return record_.portName; }
    // The name as the spooler spells it (for a network printer "\\server\printer").
    const std::string& PrinterName() const { return record_.printerName; }
    const std::string& PrintProcessor() const { return record_.printProcessor; }
    std::int32_t Priority() const { return record_.priority; }
    const std::string& SeparatorPageFile() const { return record_.separatorFile; }
    const std::string& ServerName() const { return record_.serverName; }
    const std::string& ShareName() const { return record_.shareName; }
    // Minutes after midnight UTC, as the spooler gives them.
    std::int32_t StartTime() const { return record_.startTime; }
    // Status bits of the last snapshot; never asks the spooler.
    std::int32_t Status() const { return record_.status; }
    std::int32_t UntilTime() const { return record_.untilTime; }
    const print::PrinterRecord& record() const { return record_; }

    // Printer control (the right to administer the printer is needed); a fresh snapshot
    // follows when the printer could be reached.
    bool ControlPause();
    bool ControlPurge();
    bool ControlResume();
    // A fresh snapshot from the spooler, job list included.
    void Refresh();
    // The spooler offers no properties dialog here: the request is recorded in the diagnostic
    // log for a printer that exists, and ignored for one that does not.
    void ShowPropertiesDialog(std::int32_t hWndParent);

private:
    bool SetAsDefault();
    bool ControlPrinter(print::PrinterControl command);
    std::string workOutDisplayName() const;

    std::string deviceName_;
    print::PrinterRecord record_;
    std::shared_ptr<CDevMode> devMode_;
    CPrinterJobs jobs_;
    std::string displayName_;
    std::int32_t error_ = 0;
};

// The text of a status value: one word per single bit or 0 ("Ready", "Paused" ...), else the
// value in capital hexadecimal without prefix.
std::string statusText(std::int32_t status);

// The system's message for a spooler error code, or "Error (<code>) not defined.".
std::string FormatSpoolerError(std::int32_t code);

// The default printer's name as the printer list spells it; empty when there is none. Raises
// when the spooler cannot be reached.
std::string DefaultPrinterName();

// Makes the named printer the default; a name no printer has leaves the default as it was,
// and so does the empty name when there is a default. Raises when the spooler cannot be reached.
void MakeDefaultPrinter(const std::string& name);

}  // namespace printers
