#include "printing/labels/recording_document_sink.h"

#include "platform/automation/error.h"
#include "platform/print/spooler.h"

namespace labels {

void RecordingDocumentSink::submit(const PrintedDocument& document) {
    std::string printer = document.printer;
    try {
        if (printer.empty()) printer = print::current()->defaultPrinter();
    } catch (const print::SpoolerError&) {
        printer.clear();  // recorded as unknown
    }
    std::lock_guard lock(mutex_);
    if (!failure_.empty()) automation::raise(automation::errors::ObjectError, failure_);
    documents_.push_back({std::move(printer), document});
}

void RecordingDocumentSink::failWith(std::string description) {
    std::lock_guard lock(mutex_);
    failure_ = std::move(description);
}

std::vector<RecordingDocumentSink::Submitted> RecordingDocumentSink::documents() const {
    std::lock_guard lock(mutex_);
    return documents_;
}

}  // namespace labels
