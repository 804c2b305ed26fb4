#include "printing/labels/file_document_sink.h"

#include "platform/fs/file_io.h"

namespace labels {

void FileDocumentSink::submit(const PrintedDocument& document) { fs::appendFile(file_, documentText(document) + '\f'); }

}  // namespace labels
