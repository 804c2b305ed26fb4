#pragma once
// A sink that prints nothing and keeps every document with the printer it went to, for tests.
// Printers are those of the installed spooler.

#include <mutex>
#include <string>
#include <vector>

#include "printing/labels/printer_object.h"

namespace labels {

class RecordingDocumentSink : public DocumentSink {
public:
    struct Submitted {
        // The document's printer, or the spooler's default at the hand-over; empty when unknown.
        std::string printer;
        PrintedDocument document;
    };

    void submit(const PrintedDocument& document) override;

    // Script: the next hand-overs raise, as a spooler that refuses the job.
    void failWith(std::string description);

    std::vector<Submitted> documents() const;

private:
    mutable std::mutex mutex_;
    std::vector<Submitted> documents_;
    std::string failure_;
};

}  // namespace labels
