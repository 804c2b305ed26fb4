#include "tools/addin/gui_mode.h"

#include <QAbstractButton>
#include <QInputDialog>
#include <QMessageBox>
#include <stdexcept>

#include "platform/ui/answer_queue.h"
#include "platform/ui/desktop/boxes.h"
#include "platform/ui/desktop/desktop_ui.h"
#include "platform/ui/desktop/form_window.h"
#include "platform/ui/desktop/widget_driver.h"
#include "platform/ui/names.h"
#include "platform/ui/scripted_ui.h"
#include "platform/ui/transcript.h"

namespace addin {

namespace {

namespace desktop = ui::desktop;

// Prints each box and window as the scripted mode does, then shows it on the desktop.
class PrintingUi final : public ui::Ui {
public:
    PrintingUi(std::shared_ptr<desktop::DesktopUi> shown, std::ostream& out) : shown_(std::move(shown)), out_(out) {}

    ui::Answer showMessage(const ui::Message& message) override {
        print(ui::messageLine(message));
        return shown_->showMessage(message);
    }
    std::optional<std::string> askInput(const ui::InputRequest& request) override {
        print(ui::inputLine(request));
        return shown_->askInput(request);
    }
    void runModal(ui::Form& form) override {
        print(ui::formLine(form, true));
        shown_->runModal(form);
    }
    void shown(ui::Form& form) override {
        print(ui::formLine(form, false));
        shown_->shown(form);
    }
    void doEvents() override { shown_->doEvents(); }
    void setBusyPointer(bool busy) override { shown_->setBusyPointer(busy); }
    bool busyPointer() const override { return shown_->busyPointer(); }
    ui::Clock& clock() override { return shown_->clock(); }

private:
    void print(const std::string& line) { out_ << line << '\n' << std::flush; }

    std::shared_ptr<desktop::DesktopUi> shown_;
    std::ostream& out_;
};

}  // namespace

struct GuiSession::State {
    explicit State(const Options& options)
        : clock(options.interactive ? std::shared_ptr<ui::Clock>(std::make_shared<ui::SteadyClock>())
                                    : std::make_shared<ui::ManualClock>()),
          desktop(std::make_shared<desktop::DesktopUi>(clock)), answers(options.answers), steps(options.formSteps),
          interactive(options.interactive) {}

    // Nobody waits in front of an unattended run: its timers are made due at once, as in the
    // scripted mode.
    std::shared_ptr<ui::Clock> clock;
    std::shared_ptr<desktop::DesktopUi> desktop;
    ui::AnswerQueue answers;
    std::vector<FormStep> steps;
    bool interactive;

    void windowShown(ui::Form& form, desktop::FormWindow& window) {
        for (const auto& step : steps) {
            if (!ui::sameName(step.form, form.name())) continue;
            if (!step.value) {
                desktop::press(window, step.control);
                continue;
            }
            desktop::fill(window, step.control, *step.value);
            desktop->screenshot(window, form.name());
        }
        if (interactive || !window.modal()) return;
        // Nobody is there to close it: the scripted mode's rule. What is still open waits on its
        // timers, then goes through its close box.
        for (int round = 0; round < ui::ScriptedUi::MaxTimerRounds && window.isVisible(); ++round) {
            const auto due = ui::nextTimerDue(&form);
            if (!due) break;
            clock->waitUntil(*due);
            desktop->doEvents();
        }
        if (window.isVisible()) desktop::closeBox(window);
        if (window.isVisible())
            throw std::logic_error("modal form " + form.name() + " stays open: its steps do not end it and it refuses to close");
    }

    // With --interactive, a box the queue says nothing about is the person's.
    bool leftToThePerson() const { return interactive && answers.pending() == 0; }

    void messageShown(QMessageBox& box, const ui::Message& message) {
        if (leftToThePerson()) return;
        desktop::buttonFor(box, answers.answerFor(message))->click();
    }

    void inputShown(QInputDialog& box, const ui::InputRequest& request) {
        if (leftToThePerson()) return;
        auto answer = answers.answerFor(request);
        if (!answer) return box.reject();
        box.setTextValue(QString::fromStdString(*answer));
        box.accept();
    }
};

GuiSession::GuiSession(const Options& options, std::ostream& out) : state_(std::make_shared<State>(options)) {
    if (options.screenshots) state_->desktop->saveScreenshotsIn(*options.screenshots);
    State* state = state_.get();
    state_->desktop->onWindowShown([state](ui::Form& form, desktop::FormWindow& window) { state->windowShown(form, window); });
    state_->desktop->onMessageShown([state](QMessageBox& box, const ui::Message& message) { state->messageShown(box, message); });
    state_->desktop->onInputShown([state](QInputDialog& box, const ui::InputRequest& request) { state->inputShown(box, request); });
    ui::install(std::make_shared<PrintingUi>(state_->desktop, out));
}

GuiSession::~GuiSession() { ui::install(nullptr); }

void GuiSession::finish() {
    state_->desktop->settle();
    if (state_->interactive) state_->desktop->runWhileWindowsAreOpen();
}

}  // namespace addin
