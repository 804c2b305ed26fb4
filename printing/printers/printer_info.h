#pragma once
// One printer as the spooler reports it, read by name: a snapshot taken by Refresh, plus the
// default-printer handling that printing relies on. Shared by the report and label components.

#include <cstdint>
#include <string>

#include "platform/print/spooler.h"

namespace printers {

class CPrinterInfo {
public:
    const std::string& DeviceName() const { return deviceName_; }
    // Stores the name and takes a snapshot.
    void setDeviceName(std::string name);

    // Whether the spooler's default printer has this name (letter case ignored); asked anew
    // at every call.
    bool IsDefault() const;
    // True makes this printer the default (a name no printer has changes nothing); false does
    // nothing.
    void setIsDefault(bool makeDefault);

    // Status bits of the last snapshot; never asks the spooler.
    std::int32_t Status() const { return record_.status; }
    // The spooler error of the last snapshot, 0 when the printer was read. A printer that could
    // not be read (unknown name, spooler unreachable) keeps the code, so that it never passes
    // for a ready one.
    std::int32_t GetPrinterError() const { return error_; }
    std::string StatusText() const;
    const print::PrinterRecord& record() const { return record_; }

    // A fresh snapshot from the spooler.
    void Refresh();

private:
    std::string deviceName_;
    print::PrinterRecord record_;
    std::int32_t error_ = 0;
};

// The text of a status value: one word per single bit or 0 ("Ready", "Paused" ...), else the
// value in capital hexadecimal without prefix.
std::string statusText(std::int32_t status);

// The default printer's name as the printer list spells it; empty when there is none.
std::string DefaultPrinterName();

// Makes the named printer the default; a name no printer has leaves the default as it was.
void MakeDefaultPrinter(const std::string& name);

}  // namespace printers
