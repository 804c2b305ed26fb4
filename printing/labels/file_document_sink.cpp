#include "printing/labels/file_document_sink.h"

#include <fstream>

#include "platform/automation/error.h"
#include "platform/fs/file_io.h"

namespace labels {

void FileDocumentSink::submit(const PrintedDocument& document) {
    std::ofstream out(file_, std::ios::binary | std::ios::app);
    if (!out) automation::raise(fs::errors::PathFileAccessError, "Path/File access error (" + file_.string() + ")");
    out << documentText(document) << '\f';
    out.flush();
    if (!out) automation::raise(fs::errors::PathFileAccessError, "Path/File access error (" + file_.string() + ")");
}

}  // namespace labels
