#pragma once
// The read-only view of a printer's or a job's device settings, as the spooler's record holds
// them. A view that was never loaded (a record without device settings) answers 0 and empty
// texts; once loaded it never changes, and the printer and job objects take a new one at every
// fresh read.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/print/spooler.h"

namespace printers {

class CDevMode {
public:
    std::int32_t BitsPerPel() const { return s_.bitsPerPel; }
    std::int16_t Collate() const { return s_.collate; }
    std::int16_t Color() const { return s_.color; }
    std::int16_t Copies() const { return s_.copies; }
    std::int16_t DefaultSource() const { return s_.defaultSource; }
    const std::string& DeviceName() const { return deviceName_; }
    std::int32_t DisplayFrequency() const { return s_.displayFrequency; }
    std::int16_t DriverVersion() const { return s_.driverVersion; }
    std::int16_t Duplex() const { return s_.duplex; }
    std::int32_t Fields() const { return s_.fields; }
    const std::string& FormName() const { return formName_; }
    std::int16_t LogPixels() const { return s_.logPixels; }
    std::int32_t NUP() const { return s_.nup; }
    std::int16_t Orientation() const { return s_.orientation; }
    std::int16_t PaperLength() const { return s_.paperLength; }
    std::int16_t PaperSize() const { return s_.paperSize; }
    std::int16_t PaperWidth() const { return s_.paperWidth; }
    std::int32_t PelsHeight() const { return s_.pelsHeight; }
    std::int32_t PelsWidth() const { return s_.pelsWidth; }
    std::int16_t PrintQuality() const { return s_.printQuality; }
    std::int16_t ScaleFactor() const { return s_.scale; }
    std::int16_t SpecVersion() const { return s_.specVersion; }
    std::int16_t TTOption() const { return s_.ttOption; }
    std::int16_t YResolution() const { return s_.yResolution; }

private:
    friend class CPrinterInfo;
    friend class CPrinterJobInfo;
    // Takes the record's settings; a record without any leaves the view empty.
    void LoadFromPointer(const print::DeviceSettings& settings);

    print::DeviceSettings s_;
    std::string deviceName_;
    std::string formName_;
};

// A fixed-size name field as text: up to the first NUL (empty when the NUL comes first), or,
// without a NUL, the whole text without its surrounding blanks.
std::string TrimAtNull(std::string_view text);

}  // namespace printers
