#pragma once
// frmStatus, the one progress window of a stamping or cancelling run on a thread. The run and
// the account-service connection write into its documents row, the loader and the per-document
// steps into its process row; its Cancel button (Escape and the close box alike) sets
// RunCancelled and says it was taken, and the window stays until the run closes it. The first
// access loads it hidden; writers yield to the message loop after each change themselves, and
// while a request of the thread waits for its answer the window is served from that wait, so a
// click is seen at once however long the PAC takes.

#include <memory>
#include <string>

#include "platform/ui/form.h"

namespace cfdi {

class FrmStatus final : public ui::Form {
public:
    FrmStatus();

protected:
    void createControls() override;
    void onLoad() override;
    void onQueryUnload(bool& cancel, ui::UnloadMode mode) override;
};

// The thread's window, loaded (hidden) when it was not.
std::shared_ptr<FrmStatus> statusWindow();
bool statusWindowLoaded();

void setDocumentsText(const std::string& text);
void setDocumentsMax(double max);
void setDocumentsValue(double value);
void setProcessText(const std::string& text);
void setProcessMax(double max);
void setProcessValue(double value);

// Shows the window without a modal loop, the text in its documents row.
void showStatusWindow(const std::string& text);
// Unloads the window when it is loaded.
void unloadStatusWindow();

}  // namespace cfdi
