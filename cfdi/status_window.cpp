#include "cfdi/status_window.h"

#include "cfdi/thread_state.h"
#include "platform/ui/controls.h"

namespace cfdi {

namespace {
constexpr const char* CancellingText = "Cancelando al terminar este documento";
}

FrmStatus::FrmStatus() : ui::Form("frmStatus") {}

void FrmStatus::createControls() {
    setCaption("Generación de CFDI");
    add<ui::Label>("lblStatusProcess").setCaption("Process");
    add<ui::Label>("lblStatusDocuments").setCaption("Documentos");
    auto& cancel = add<ui::Button>("cmdCancel");
    cancel.setCaption("Cancelar");
    // The run stops between documents: the window says at once that the click was taken.
    cancel.onClick = [this] {
        threadState().runCancelled = true;
        label("lblStatusProcess").setCaption(CancellingText);
        button("cmdCancel").setEnabled(false);
    };
    add<ui::ProgressBar>("pgbStatusDocuments");
    add<ui::ProgressBar>("pgbStatusProcess");
}

void FrmStatus::onLoad() {
    label("lblStatusProcess").setCaption("");
    label("lblStatusDocuments").setCaption("");
}

std::shared_ptr<FrmStatus> statusWindow() {
    auto window = ui::defaultInstance<FrmStatus>();
    if (!window->isLoaded()) window->load();
    return window;
}

bool statusWindowLoaded() { return ui::findOpenForm("frmStatus") != nullptr; }

void setDocumentsText(const std::string& text) { statusWindow()->label("lblStatusDocuments").setCaption(text); }
void setDocumentsMax(double max) { statusWindow()->progressBar("pgbStatusDocuments").setMax(max); }
void setDocumentsValue(double value) { statusWindow()->progressBar("pgbStatusDocuments").setValue(value); }
void setProcessText(const std::string& text) {
    // A cancelled run keeps saying so until it ends.
    if (threadState().runCancelled) return;
    statusWindow()->label("lblStatusProcess").setCaption(text);
}
void setProcessMax(double max) { statusWindow()->progressBar("pgbStatusProcess").setMax(max); }
void setProcessValue(double value) { statusWindow()->progressBar("pgbStatusProcess").setValue(value); }

void showStatusWindow(const std::string& text) {
    auto window = statusWindow();
    window->label("lblStatusDocuments").setCaption(text);
    window->show(ui::Modality::Modeless);
}

void unloadStatusWindow() {
    if (auto open = ui::findOpenForm("frmStatus")) open->unload();
}

}  // namespace cfdi
