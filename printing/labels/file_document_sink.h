#pragma once
// Printed documents written to a file instead of a printer, as a printer on a FILE: port
// would have them: each document is appended as its text followed by a form feed, the file
// written again whole (fs::appendFile), so that a document is in it whole or not at all.

#include <filesystem>

#include "printing/labels/printer_object.h"

namespace labels {

class FileDocumentSink : public DocumentSink {
public:
    explicit FileDocumentSink(std::filesystem::path file) : file_(std::move(file)) {}
    // Raises the runtime's file errors when the file cannot be written.
    void submit(const PrintedDocument& document) override;
    // The file stands in for every printer.
    bool knowsPrinter(const std::string&) override { return true; }

private:
    std::filesystem::path file_;
};

}  // namespace labels
