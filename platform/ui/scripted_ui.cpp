#include "platform/ui/scripted_ui.h"

#include <ostream>
#include <stdexcept>

#include "platform/ui/names.h"
#include "platform/ui/transcript.h"

namespace ui {

namespace {

// A hook that yields itself must not run itself again.
thread_local bool runningYieldHook = false;

}  // namespace

ScriptedUi::ScriptedUi(std::ostream* out) : out_(out), clock_(std::make_shared<ManualClock>()) {}

ScriptedUi::ScriptedUi(std::vector<std::string> answers, std::ostream* out)
    : out_(out), answers_(std::move(answers)), clock_(std::make_shared<ManualClock>()) {}

void ScriptedUi::queue(std::string answer) { answers_.push(std::move(answer)); }

void ScriptedUi::queue(Answer answer) { queue(std::string(answerWord(answer))); }

std::size_t ScriptedUi::pendingAnswers() const { return answers_.pending(); }

void ScriptedUi::onForm(std::string formName, Script script) {
    std::lock_guard lock(mutex_);
    scripts_[upperName(formName)] = std::move(script);
}

void ScriptedUi::onYield(std::function<void()> hook) {
    std::lock_guard lock(mutex_);
    yieldHook_ = std::move(hook);
}

void ScriptedUi::setClock(std::shared_ptr<Clock> clock) { clock_ = std::move(clock); }

void ScriptedUi::advance(Millis by) {
    auto* manual = dynamic_cast<ManualClock*>(clock_.get());
    if (!manual) throw std::logic_error("advance needs the manual clock");
    manual->advance(by);
}

void ScriptedUi::tick(std::string_view formName, std::string_view timerName) {
    auto form = findOpenForm(formName);
    if (!form) throw std::logic_error("no open form named " + std::string(formName));
    form->timer(timerName).tick();
}

void ScriptedUi::print(const std::string& line) {
    if (!out_) return;
    std::lock_guard lock(mutex_);
    *out_ << line << '\n' << std::flush;
}

Answer ScriptedUi::showMessage(const Message& message) {
    print(messageLine(message));
    Answer answer = answers_.answerFor(message);
    std::lock_guard lock(mutex_);
    ShownMessage shown;
    static_cast<Message&>(shown) = message;
    shown.answer = answer;
    messages_.push_back(std::move(shown));
    return answer;
}

std::optional<std::string> ScriptedUi::askInput(const InputRequest& request) {
    print(inputLine(request));
    std::optional<std::string> answer = answers_.answerFor(request);
    std::lock_guard lock(mutex_);
    AskedInput asked;
    static_cast<InputRequest&>(asked) = request;
    asked.answer = answer;
    inputs_.push_back(std::move(asked));
    return answer;
}

void ScriptedUi::recordForm(const Form& form, bool modal) {
    print(formLine(form, modal));
    std::lock_guard lock(mutex_);
    forms_.push_back(ShownForm{form.name(), form.caption(), modal});
}

void ScriptedUi::runModal(Form& form) {
    recordForm(form, true);
    Script script;
    {
        std::lock_guard lock(mutex_);
        if (auto found = scripts_.find(upperName(form.name())); found != scripts_.end()) script = found->second;
    }
    if (script) script(form);
    // What is still open now waits on its timers (the waiting-window pattern), without real waiting
    // on the manual clock.
    for (int round = 0; round < MaxTimerRounds && form.isVisible(); ++round) {
        auto due = nextTimerDue(&form);
        if (!due) break;
        clock().waitUntil(*due);
        doEvents();
    }
    if (form.isVisible()) form.close();
    if (form.isVisible())
        throw std::logic_error("modal form " + form.name() + " stays open: its script does not end it and it refuses to close");
}

void ScriptedUi::shown(Form& form) { recordForm(form, false); }

void ScriptedUi::doEvents() {
    std::function<void()> hook;
    {
        std::lock_guard lock(mutex_);
        hook = yieldHook_;
    }
    if (hook && !runningYieldHook) {
        runningYieldHook = true;
        struct Reset {
            ~Reset() { runningYieldHook = false; }
        } reset;
        hook();
    }
    fireDueTimers(clock().now());
}

void ScriptedUi::setBusyPointer(bool busy) {
    std::lock_guard lock(mutex_);
    busy_ = busy;
    busyHistory_.push_back(busy);
}

bool ScriptedUi::busyPointer() const {
    std::lock_guard lock(mutex_);
    return busy_;
}

Clock& ScriptedUi::clock() { return *clock_; }

std::vector<ScriptedUi::ShownMessage> ScriptedUi::messages() const {
    std::lock_guard lock(mutex_);
    return messages_;
}

std::vector<ScriptedUi::AskedInput> ScriptedUi::inputs() const {
    std::lock_guard lock(mutex_);
    return inputs_;
}

std::vector<ScriptedUi::ShownForm> ScriptedUi::formsShown() const {
    std::lock_guard lock(mutex_);
    return forms_;
}

std::vector<bool> ScriptedUi::busyPointerHistory() const {
    std::lock_guard lock(mutex_);
    return busyHistory_;
}

void ScriptedUi::clearRecords() {
    std::lock_guard lock(mutex_);
    messages_.clear();
    inputs_.clear();
    forms_.clear();
    busyHistory_.clear();
}

}  // namespace ui
