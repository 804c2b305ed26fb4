#pragma once
// The printer object labels are printed through: lines of text on pages, handed to the spooler
// as one document on the default printer when the document ends. It sets no font, page size or
// position; the printer's own settings apply.
//
// Where an ended document goes is the installed DocumentSink: by default a spooler job on the
// object's printer (the default printer when it has none), or, with the setting "PrintToFile" of Tivoran.conf, the end of that file
// (as a printer on a FILE: port would have it); tests install a recording one.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace labels {

// An ended document: its title and its pages, each page its lines, every line ended by "\n";
// the printer it is for (empty: the default printer at the hand-over).
struct PrintedDocument {
    std::string title;
    std::vector<std::string> pages;
    std::string printer;
};

// The document as one text: the pages with a form feed between them.
std::string documentText(const PrintedDocument& document);

class DocumentSink {
public:
    virtual ~DocumentSink();
    // Hands the document over; raises when it cannot.
    virtual void submit(const PrintedDocument& document) = 0;
    // Whether documents for the printer can be handed over: false for a printer the spooler
    // does not know, and for the empty name (the default) when there is no default printer.
    // Raises when the spooler cannot be reached.
    virtual bool knowsPrinter(const std::string& printer);
};

// The sink every printer object of the process uses; nullptr goes back to the default.
void installSink(std::shared_ptr<DocumentSink> sink);
std::shared_ptr<DocumentSink> currentSink();

class PrinterObject {
public:
    // Documents go to the printer named (empty: the default printer at the hand-over).
    PrinterObject(std::string title, std::string printer) : title_(std::move(title)), printer_(std::move(printer)) {}

    // Prints the text followed by a line end; line breaks inside it (CR LF, CR or LF) start new
    // lines.
    void Print(std::string_view text);
    // Ends the current page. A page ended right before the end of the document is not followed by
    // an empty one.
    void NewPage();
    // Hands what was printed to the sink as one document; with nothing printed, nothing is handed
    // over. The object is ready for a new document afterwards, whether the hand-over worked or not.
    void EndDoc();

private:
    std::string title_;
    std::string printer_;
    std::vector<std::string> pages_;
    std::string page_;
    bool pageUsed_ = false;
};

}  // namespace labels
