#include "cfdi/status_window.h"

#include <chrono>
#include <exception>
#include <mutex>
#include <string>

#include "cfdi/thread_state.h"
#include "platform/automation/diagnostic_log.h"
#include "platform/http/request.h"
#include "platform/ui/controls.h"

namespace cfdi {

namespace {

constexpr const char* CancellingText = "Cancelando al terminar este documento";
constexpr const char* CancellingOnAnswerText = "Cancelando al recibir la respuesta de este documento";
// How soon a click waits to be seen while a request is out.
constexpr std::chrono::milliseconds AnswerEvery{100};

// Whether the window is answering the clerk from inside a request's wait.
thread_local bool requestOut = false;

// A request may wait minutes for the PAC's answer: meanwhile the window of the run on this thread
// takes the clerk's clicks (Cancel above all) and repaints. The run itself reads the flag only
// when the answer is in.
void answerWhileRequestOut() {
    if (requestOut || !statusWindowLoaded()) return;
    requestOut = true;
    try {
        ui::doEvents();
    } catch (const std::exception& failure) {
        // The wait may not raise: the window stays as it was until the answer.
        automation::logDiagnostic(std::string("frmStatus while a request is out: ") + failure.what());
    }
    requestOut = false;
}

}  // namespace

FrmStatus::FrmStatus() : ui::Form("frmStatus") {}

void FrmStatus::createControls() {
    setCaption("Generación de CFDI");
    add<ui::Label>("lblStatusProcess").setCaption("Process");
    add<ui::Label>("lblStatusDocuments").setCaption("Documentos");
    auto& cancel = add<ui::Button>("cmdCancel");
    cancel.setCaption("Cancelar");
    // Escape too.
    cancel.setCancel(true);
    // The run stops between documents: the window says at once that the click was taken, and,
    // while a request is out, that the run waits for its answer first.
    cancel.onClick = [this] {
        threadState().runCancelled = true;
        label("lblStatusProcess").setCaption(requestOut ? CancellingOnAnswerText : CancellingText);
        button("cmdCancel").setEnabled(false);
    };
    add<ui::ProgressBar>("pgbStatusDocuments");
    add<ui::ProgressBar>("pgbStatusProcess");
}

void FrmStatus::onQueryUnload(bool& cancel, ui::UnloadMode mode) {
    // The close box stops the run as Cancelar does: the window stays, saying so, until the run
    // ends and closes it; a window gone from the screen would hide a run that goes on.
    if (mode != ui::UnloadMode::ControlMenu) return;
    cancel = true;
    if (auto& stop = button("cmdCancel"); stop.enabled()) stop.click();
}

void FrmStatus::onLoad() {
    label("lblStatusProcess").setCaption("");
    label("lblStatusDocuments").setCaption("");
}

std::shared_ptr<FrmStatus> statusWindow() {
    static std::once_flag answering;
    std::call_once(answering, [] { http::addWhileWaiting(&answerWhileRequestOut, AnswerEvery); });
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
