#include "printing/labels/cups_document_sink.h"

#include <cups/cups.h>

#include "platform/automation/error.h"
#include "platform/print/spooler.h"

namespace labels {

namespace {

// The destinations libcups hands out for one name.
class Destination {
public:
    explicit Destination(const std::string& name) {
        const auto slash = name.find('/');
        const std::string queue = name.substr(0, slash);
        const std::string instance = slash == std::string::npos ? std::string() : name.substr(slash + 1);
        dest_ = cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue.empty() ? nullptr : queue.c_str(),
                                 instance.empty() ? nullptr : instance.c_str());
    }
    ~Destination() {
        if (dest_ != nullptr) cupsFreeDests(1, dest_);
    }
    Destination(const Destination&) = delete;
    Destination& operator=(const Destination&) = delete;
    cups_dest_t* get() const { return dest_; }

private:
    cups_dest_t* dest_ = nullptr;
};

[[noreturn]] void raiseSpoolerFailure(const std::string& what) {
    const char* message = cupsLastErrorString();
    automation::raise(automation::errors::ObjectError + print::spooler_error::GeneralFailure,
                      what + (message != nullptr && *message != '\0' ? std::string(": ") + message : std::string()));
}

}  // namespace

void CupsDocumentSink::submit(const PrintedDocument& document) {
    const std::string printer = print::current()->defaultPrinter();
    Destination dest(printer);
    if (dest.get() == nullptr)
        raiseSpoolerFailure(printer.empty() ? "No default printer" : "Printer " + printer + " not found");

    const char* queue = dest.get()->name;
    const int job = cupsCreateJob(CUPS_HTTP_DEFAULT, queue, document.title.c_str(), dest.get()->num_options,
                                  dest.get()->options);
    if (job == 0) raiseSpoolerFailure("The print job could not be created on " + printer);

    const std::string text = documentText(document);
    bool sent = cupsStartDocument(CUPS_HTTP_DEFAULT, queue, job, document.title.c_str(), CUPS_FORMAT_TEXT, 1) ==
                HTTP_STATUS_CONTINUE;
    sent = sent && cupsWriteRequestData(CUPS_HTTP_DEFAULT, text.data(), text.size()) == HTTP_STATUS_CONTINUE;
    // The document must be finished whatever happened, so that the connection is usable again.
    const bool finished = cupsFinishDocument(CUPS_HTTP_DEFAULT, queue) <= IPP_STATUS_OK_CONFLICTING;
    if (!sent || !finished) {
        const std::string failure = "The print job could not be sent to " + printer;
        const char* message = cupsLastErrorString();
        const std::string detail = message != nullptr ? message : "";
        cupsCancelJob2(CUPS_HTTP_DEFAULT, queue, job, 0);
        automation::raise(automation::errors::ObjectError + print::spooler_error::GeneralFailure,
                          failure + (detail.empty() ? std::string() : ": " + detail));
    }
}

}  // namespace labels
