#pragma once
// Printed documents as spooler jobs: one plain-text job per document, on the document's printer
// (the spooler's default when it names none), with that printer's saved options. Pages are
// separated by form feeds. The user's default printer is never changed.

#include "printing/labels/printer_object.h"

namespace labels {

class SpoolerDocumentSink : public DocumentSink {
public:
    // Raises an automation error with the spooler's message when the job cannot be made or sent.
    void submit(const PrintedDocument& document) override;
};

}  // namespace labels
