#pragma once
// frmeInvoiceRequest: the window that waits for the CFD server to issue a document. Every five
// seconds it reads the document's status, pulls the server's answer back while the document is
// handed over, and once the document is done it closes and prints it (through the print
// template of its kind, or the server's PDF when the kind has none). A failed issue shows the
// stored error; after ten polls it asks whether to wait for ten more.

#include <cstdint>

#include "platform/ui/form.h"

namespace cfd::files {

class FrmeInvoiceRequest : public ui::Form {
public:
    FrmeInvoiceRequest();

    // The awaited document, set by the caller before the window is shown.
    std::int16_t DocumentTypeID = 0;
    std::int32_t DocumentID = 0;
    // Polls of the current round: 0 when the window opens, 1 to 10 during a round.
    std::int16_t PollCount = 0;

    static constexpr int PollInterval = 5000;  // milliseconds
    static constexpr int PollsPerRound = 10;

    // Prints the done document. The printout becomes the document's file in the CFD subfolder
    // (which openCFD opens from then on) only when the document owes none of its stamp data;
    // otherwise it is a passing printout in the component's folder.
    void OpenDocument();

protected:
    void createControls() override;
    void onLoad() override;

private:
    void Timer1_Timer();
    void poll();
    void bringOwedFiles(bool printedFromTemplate);
    void OpenServerPDF();
};

}  // namespace cfd::files
