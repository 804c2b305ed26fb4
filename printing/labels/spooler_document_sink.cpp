#include "printing/labels/spooler_document_sink.h"

#include "platform/print/spooler.h"

namespace labels {

void SpoolerDocumentSink::submit(const PrintedDocument& document) {
    auto spooler = print::current();
    spooler->printText(document.printer.empty() ? spooler->defaultPrinter() : document.printer, document.title,
                       documentText(document));
}

}  // namespace labels
