#pragma once
// The numbers of the Windows spooler's records, which the printer toolkit exposes as they are:
// status and attribute bits of printers and jobs, the device-settings codes and the error codes
// a spooler call leaves behind. Every spooler implementation answers in these terms.

#include <cstdint>

namespace print {

namespace printer_status {
inline constexpr std::int32_t Paused = 0x1;
inline constexpr std::int32_t Error = 0x2;
inline constexpr std::int32_t PendingDeletion = 0x4;
inline constexpr std::int32_t PaperJam = 0x8;
inline constexpr std::int32_t PaperOut = 0x10;
inline constexpr std::int32_t ManualFeed = 0x20;
inline constexpr std::int32_t PaperProblem = 0x40;
inline constexpr std::int32_t Offline = 0x80;
inline constexpr std::int32_t IoActive = 0x100;
inline constexpr std::int32_t Busy = 0x200;
inline constexpr std::int32_t Printing = 0x400;
inline constexpr std::int32_t OutputBinFull = 0x800;
inline constexpr std::int32_t NotAvailable = 0x1000;
inline constexpr std::int32_t Waiting = 0x2000;
inline constexpr std::int32_t Processing = 0x4000;
inline constexpr std::int32_t Initializing = 0x8000;
inline constexpr std::int32_t WarmingUp = 0x10000;
inline constexpr std::int32_t TonerLow = 0x20000;
inline constexpr std::int32_t NoToner = 0x40000;
inline constexpr std::int32_t PagePunt = 0x80000;
inline constexpr std::int32_t UserIntervention = 0x100000;
inline constexpr std::int32_t OutOfMemory = 0x200000;
inline constexpr std::int32_t DoorOpen = 0x400000;
inline constexpr std::int32_t ServerUnknown = 0x800000;
inline constexpr std::int32_t PowerSave = 0x1000000;
}  // namespace printer_status

namespace printer_attribute {
inline constexpr std::int32_t Queued = 0x1;
inline constexpr std::int32_t Direct = 0x2;
inline constexpr std::int32_t Default = 0x4;
inline constexpr std::int32_t Shared = 0x8;
inline constexpr std::int32_t Network = 0x10;
inline constexpr std::int32_t Hidden = 0x20;
inline constexpr std::int32_t Local = 0x40;
inline constexpr std::int32_t WorkOffline = 0x400;
inline constexpr std::int32_t RawOnly = 0x1000;
}  // namespace printer_attribute

namespace job_status {
inline constexpr std::int32_t Paused = 0x1;
inline constexpr std::int32_t Error = 0x2;
inline constexpr std::int32_t Deleting = 0x4;
inline constexpr std::int32_t Spooling = 0x8;
inline constexpr std::int32_t Printing = 0x10;
inline constexpr std::int32_t Offline = 0x20;
inline constexpr std::int32_t PaperOut = 0x40;
inline constexpr std::int32_t Printed = 0x80;
inline constexpr std::int32_t Deleted = 0x100;
inline constexpr std::int32_t BlockedDevq = 0x200;
inline constexpr std::int32_t UserIntervention = 0x400;
inline constexpr std::int32_t Restart = 0x800;
}  // namespace job_status

// Device-settings codes (the DEVMODE fields' values).
namespace devmode {
inline constexpr std::int16_t SpecVersion = 0x0401;

namespace field {
inline constexpr std::int32_t Orientation = 0x1;
inline constexpr std::int32_t PaperSize = 0x2;
inline constexpr std::int32_t PaperLength = 0x4;
inline constexpr std::int32_t PaperWidth = 0x8;
inline constexpr std::int32_t Scale = 0x10;
inline constexpr std::int32_t Copies = 0x100;
inline constexpr std::int32_t DefaultSource = 0x200;
inline constexpr std::int32_t PrintQuality = 0x400;
inline constexpr std::int32_t Color = 0x800;
inline constexpr std::int32_t Duplex = 0x1000;
inline constexpr std::int32_t YResolution = 0x2000;
inline constexpr std::int32_t Collate = 0x8000;
inline constexpr std::int32_t FormName = 0x10000;
}  // namespace field

inline constexpr std::int16_t Portrait = 1;
inline constexpr std::int16_t Landscape = 2;
inline constexpr std::int16_t Monochrome = 1;
inline constexpr std::int16_t Color = 2;
inline constexpr std::int16_t Simplex = 1;
inline constexpr std::int16_t DuplexLongEdge = 2;   // "vertical"
inline constexpr std::int16_t DuplexShortEdge = 3;  // "horizontal"
inline constexpr std::int16_t CollateFalse = 0;
inline constexpr std::int16_t CollateTrue = 1;
inline constexpr std::int16_t QualityDraft = -1;
inline constexpr std::int16_t QualityLow = -2;
inline constexpr std::int16_t QualityMedium = -3;
inline constexpr std::int16_t QualityHigh = -4;
inline constexpr std::int16_t SourceUpper = 1;
inline constexpr std::int16_t SourceLower = 2;
inline constexpr std::int16_t SourceManual = 4;
inline constexpr std::int16_t SourceEnvelope = 5;
inline constexpr std::int16_t SourceAuto = 7;
inline constexpr std::int16_t PaperUser = 256;  // a size without a code of its own
}  // namespace devmode

// Error codes left by a failed spooler call (GetPrinterError of the toolkit).
namespace spooler_error {
inline constexpr std::int32_t GeneralFailure = 31;
inline constexpr std::int32_t AccessDenied = 5;
inline constexpr std::int32_t InvalidParameter = 87;
inline constexpr std::int32_t ServerUnavailable = 1722;
inline constexpr std::int32_t InvalidPrinterName = 1801;
inline constexpr std::int32_t NotSupported = 50;
}  // namespace spooler_error

}  // namespace print
