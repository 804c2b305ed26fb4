#pragma once
// How CUPS' answers read as the Windows records: printer and job states with their reasons
// as status bits, device URIs as port names, job and printer options as device settings.
// Kept apart from the calls into libcups so that it can be checked without a CUPS daemon.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "platform/print/spooler.h"

namespace print::cups_mapping {

using Options = std::map<std::string, std::string, std::less<>>;

// printer-state (3 idle, 4 processing, 5 stopped), printer-state-reasons (comma-separated
// keywords, with or without "-report"/"-warning"/"-error") and printer-is-accepting-jobs. Every
// condition a reason names counts, whatever its severity: "toner-low-warning" is Toner Low.
std::int32_t printerStatus(int state, std::string_view reasons, bool acceptingJobs);

// The bits of printerStatus that only warn: conditions that every reason naming them reports as
// "-report" or "-warning" (a reason without a severity is an error). The printer prints on
// through them, except when it is offline.
std::int32_t printerWarnings(std::string_view reasons);

// job-state (3 pending ... 9 completed) and job-state-reasons.
std::int32_t jobStatus(int state, std::string_view reasons);

// The port name of a device URI: the URI itself, except that "file:" URIs read "FILE:..." as a
// Windows print-to-file port does.
std::string portName(std::string_view deviceUri);

// The device settings given by IPP attributes or lpoptions of a printer or job ("media",
// "orientation-requested", "copies", "print-color-mode", "sides", "print-quality",
// "printer-resolution", "multiple-document-handling", "media-source", and their "-default"
// forms and PPD counterparts). `deviceName` fills the name field.
DeviceSettings deviceSettings(const Options& options, std::string_view deviceName);

// A media name (PWG "iso_a4_210x297mm", legacy "A4", "Custom.100x50mm") as paper size code,
// form name and size in tenths of a millimetre; code 0 when unknown.
struct Paper {
    std::int16_t code = 0;
    std::string formName;
    std::int16_t width = 0;
    std::int16_t length = 0;
};
Paper paper(std::string_view media);

}  // namespace print::cups_mapping
