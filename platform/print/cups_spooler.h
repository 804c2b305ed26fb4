#pragma once
// The spooler of a Linux desktop: the CUPS daemon, through libcups. The user's default
// printer is the one lpoptions keeps (~/.cups/lpoptions; /etc/cups/lpoptions for root).
//
// What CUPS has no counterpart for: queue positions cannot be moved (setJobPosition answers
// false); canAdminister is true only for root, since other users need the daemon's
// authentication to pause, resume or purge a queue.

#include "platform/print/spooler.h"

namespace print {

class CupsSpooler : public Spooler {
public:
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

    // Whether a CUPS daemon answers at all (within two seconds).
    static bool serverAnswers();
};

}  // namespace print
