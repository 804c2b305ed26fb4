#include "platform/print/spooler.h"

#include <mutex>

#include "platform/automation/clerk_words.h"
#include "platform/print/cups_spooler.h"

namespace print {
namespace {

std::mutex installMutex;
std::shared_ptr<Spooler>& installed() {
    static std::shared_ptr<Spooler> spooler;
    return spooler;
}

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

// The clerk's words know the spooler's failures by these numbers.
static_assert(automation::errors::ObjectError + spooler_error::AccessDenied == automation::errors::PrinterAccessDenied);
static_assert(automation::errors::ObjectError + spooler_error::GeneralFailure == automation::errors::PrinterFailed);
static_assert(automation::errors::ObjectError + spooler_error::NotSupported == automation::errors::PrinterNotSupported);
static_assert(automation::errors::ObjectError + spooler_error::InvalidParameter ==
              automation::errors::PrinterBadParameter);
static_assert(automation::errors::ObjectError + spooler_error::ServerUnavailable ==
              automation::errors::PrintServiceUnreachable);
static_assert(automation::errors::ObjectError + spooler_error::InvalidPrinterName ==
              automation::errors::PrinterNotFound);

SpoolerError::SpoolerError(std::int32_t code, std::string description, std::string printer)
    : automation::AutomationError(automation::errors::ObjectError + code, std::move(description)), code_(code) {
    about(std::move(printer));
}

SpoolerError::~SpoolerError() = default;

std::string errorText(std::int32_t code) {
    switch (code) {
    case spooler_error::AccessDenied: return "Access is denied.";
    case spooler_error::GeneralFailure: return "A device attached to the system is not functioning.";
    case spooler_error::NotSupported: return "The request is not supported.";
    case spooler_error::InvalidParameter: return "The parameter is incorrect.";
    case spooler_error::ServerUnavailable: return "The RPC server is unavailable.";
    case spooler_error::InvalidPrinterName: return "The printer name is invalid.";
    default: return {};
    }
}

Spooler::~Spooler() = default;

PrinterRecord Spooler::printer(std::string_view name) {
    if (auto record = findPrinter(name)) return *record;
    throw SpoolerError(spooler_error::InvalidPrinterName,
                       errorText(spooler_error::InvalidPrinterName) + " (" + std::string(name) + ")", std::string(name));
}

void install(std::shared_ptr<Spooler> spooler) {
    std::lock_guard lock(installMutex);
    installed() = std::move(spooler);
}

std::shared_ptr<Spooler> current() {
    std::lock_guard lock(installMutex);
    auto& spooler = installed();
    if (!spooler) spooler = std::make_shared<CupsSpooler>();
    return spooler;
}

bool samePrinterName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

}  // namespace print
