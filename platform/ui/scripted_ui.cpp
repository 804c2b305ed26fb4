#include "platform/ui/scripted_ui.h"

#include <ostream>
#include <stdexcept>

#include "platform/ui/names.h"

namespace ui {

namespace {

// One line per box: line breaks inside the text are written as the two characters \n.
std::string oneLine(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            out += "\\n";
        } else {
            out += c;
        }
    }
    return out;
}

// A hook that yields itself must not run itself again.
thread_local bool runningYieldHook = false;

}  // namespace

ScriptedUi::ScriptedUi(std::ostream* out) : out_(out), clock_(std::make_shared<ManualClock>()) {}

ScriptedUi::ScriptedUi(std::vector<std::string> answers, std::ostream* out) : ScriptedUi(out) {
    answers_ = std::move(answers);
}

void ScriptedUi::queue(std::string answer) {
    std::lock_guard lock(mutex_);
    answers_.push_back(std::move(answer));
}

void ScriptedUi::queue(Answer answer) { queue(std::string(answerWord(answer))); }

std::size_t ScriptedUi::pendingAnswers() const {
    std::lock_guard lock(mutex_);
    return answers_.size() - nextAnswer_;
}

std::optional<std::string> ScriptedUi::peekAnswer() const {
    std::lock_guard lock(mutex_);
    if (nextAnswer_ >= answers_.size()) return std::nullopt;
    return answers_[nextAnswer_];
}

std::optional<std::string> ScriptedUi::nextAnswer() {
    std::lock_guard lock(mutex_);
    if (nextAnswer_ >= answers_.size()) return std::nullopt;
    return answers_[nextAnswer_++];
}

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
    print("MSGBOX " + message.title + " | " + iconWord(message.icon) + " | " + oneLine(message.text));
    Answer answer = unattendedAnswer(message.buttons);
    // A box with OK alone has nothing to choose: it takes an "OK" from the queue but leaves any
    // other answer for the question it is meant for.
    auto next = peekAnswer();
    bool takesAnswer = message.buttons != Buttons::OK || (next && parseAnswer(*next) == Answer::OK);
    if (auto queued = takesAnswer ? nextAnswer() : std::nullopt) {
        auto parsed = parseAnswer(*queued);
        if (!parsed || !offers(message.buttons, *parsed))
            throw std::logic_error("the queued answer \"" + *queued + "\" does not fit the message box \"" +
                                   oneLine(message.text) + "\"");
        answer = *parsed;
    }
    std::lock_guard lock(mutex_);
    ShownMessage shown;
    static_cast<Message&>(shown) = message;
    shown.answer = answer;
    messages_.push_back(std::move(shown));
    return answer;
}

std::optional<std::string> ScriptedUi::askInput(const InputRequest& request) {
    print("INPUTBOX " + request.title + " | " + oneLine(request.prompt) + " | " + request.defaultText);
    std::optional<std::string> answer;
    if (auto queued = nextAnswer()) {
        if (sameName(*queued, "OK")) answer = request.defaultText;
        else if (!sameName(*queued, "Cancel")) answer = *queued;
    }
    std::lock_guard lock(mutex_);
    AskedInput asked;
    static_cast<InputRequest&>(asked) = request;
    asked.answer = answer;
    inputs_.push_back(std::move(asked));
    return answer;
}

void ScriptedUi::recordForm(const Form& form, bool modal) {
    print("FORM " + form.name() + " | " + form.caption() + " | " + (modal ? "modal" : "modeless"));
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
