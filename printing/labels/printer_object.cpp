#include "printing/labels/printer_object.h"

#include <mutex>

#include "platform/config/config.h"
#include "platform/fs/windows_path.h"
#include "platform/print/spooler.h"
#include "printing/labels/spooler_document_sink.h"
#include "printing/labels/file_document_sink.h"

namespace labels {

namespace {

std::mutex sinkMutex;
std::shared_ptr<DocumentSink>& installed() {
    static std::shared_ptr<DocumentSink> sink;
    return sink;
}

}  // namespace

DocumentSink::~DocumentSink() = default;

bool DocumentSink::knowsPrinter(const std::string& printer) {
    if (printer.empty()) return !print::current()->defaultPrinter().empty();
    return print::current()->findPrinter(printer).has_value();
}

void installSink(std::shared_ptr<DocumentSink> sink) {
    std::lock_guard lock(sinkMutex);
    installed() = std::move(sink);
}

std::shared_ptr<DocumentSink> currentSink() {
    {
        std::lock_guard lock(sinkMutex);
        if (installed()) return installed();
    }
    const std::string file = config::get("Tivoran", "PrintToFile");
    if (!file.empty()) return std::make_shared<FileDocumentSink>(fs::localPath(file));
    return std::make_shared<SpoolerDocumentSink>();
}

std::string documentText(const PrintedDocument& document) {
    std::string text;
    for (std::size_t i = 0; i < document.pages.size(); ++i) {
        if (i > 0) text += '\f';
        text += document.pages[i];
    }
    return text;
}

void PrinterObject::Print(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r') {
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
            page_ += '\n';
        } else {
            page_ += c;
        }
    }
    page_ += '\n';
    pageUsed_ = true;
}

void PrinterObject::NewPage() {
    pages_.push_back(std::move(page_));
    page_.clear();
    pageUsed_ = false;
}

void PrinterObject::EndDoc() {
    if (pageUsed_) pages_.push_back(std::move(page_));
    PrintedDocument document{title_, std::move(pages_), printer_};
    pages_.clear();
    page_.clear();
    pageUsed_ = false;
    if (!document.pages.empty()) currentSink()->submit(document);
}

}  // namespace labels
