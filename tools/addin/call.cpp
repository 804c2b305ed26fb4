#include "tools/addin/call.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <iostream>
#include <stdexcept>

#include "platform/automation/clerk_words.h"
#include "platform/automation/error.h"
#include "platform/automation/registry.h"
#include "platform/db/connection.h"
#include "platform/db/database.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/arrangement.h"
#include "platform/ui/scripted_ui.h"
#include "platform/ui/terminal_ui.h"
#include "platform/ui/typed_date.h"
#include "tools/addin/gui_mode.h"
#include "tools/addin/host_form.h"

namespace addin {

using automation::CallKind;
using automation::ObjectRef;
using automation::Variant;

namespace {

// "@db:FILE" is an opened database of that file; anything else is passed as text and the
// member's declared types convert it.
Variant argumentValue(const std::string& text) {
    if (text.starts_with("@db:")) return Variant(db::Database::open(text.substr(4)));
    return Variant(text);
}

// A control set as the user would: typed text, a list's text as typed into it, a date as typed,
// a check box by 1 or 0; a step without a value presses the button.
void performStep(ui::Form& form, const FormStep& step) {
    if (!step.value) {
        form.press(step.control);
        return;
    }
    const std::string& value = *step.value;
    ui::Control* control = form.find(step.control);
    if (auto* text = dynamic_cast<ui::TextBox*>(control)) {
        text->type(value);
    } else if (auto* list = dynamic_cast<ui::ComboBox*>(control)) {
        list->typeIn(value);  // read as the clerk's typing is read
    } else if (auto* date = dynamic_cast<ui::DatePicker*>(control)) {
        // Read as the date field on the desktop reads what the person types.
        const auto typed = ui::readTypedDate(value, ui::fieldCaption(form, *date));
        if (!typed.date) throw std::invalid_argument(typed.refusal);
        date->pick(Variant(*typed.date));
    } else if (auto* check = dynamic_cast<ui::CheckBox*>(control)) {
        check->setChecked(value == "1");
    } else {
        throw std::invalid_argument("no control to fill named " + step.form + "." + step.control);
    }
}

// Whether the person typed a line within the time (the terminal hands over whole lines).
bool lineTypedWithin(ui::Millis time) {
    pollfd input{STDIN_FILENO, POLLIN, 0};
    return ::poll(&input, 1, static_cast<int>(time.count())) > 0;
}

// The terminal's presenter when a person runs the driver on one; nullptr otherwise.
std::shared_ptr<ui::TerminalUi> installUi(const Options& options, std::ostream& out) {
    if (options.interactive && isatty(STDIN_FILENO)) {
        auto terminal = std::make_shared<ui::TerminalUi>(std::cin, out, lineTypedWithin);
        ui::install(terminal);
        return terminal;
    }
    auto scripted = std::make_shared<ui::ScriptedUi>(options.answers, &out);
    std::vector<std::string> forms;
    for (const auto& step : options.formSteps)
        if (std::find(forms.begin(), forms.end(), step.form) == forms.end()) forms.push_back(step.form);
    for (const auto& name : forms)
        scripted->onForm(name, [steps = options.formSteps, name](ui::Form& form) {
            for (const auto& step : steps)
                if (step.form == name) performStep(form, step);
        });
    ui::install(scripted);
    return nullptr;
}

// The host's database, opened as the host opens it; one it cannot open (its file unreadable, say)
// is told as the components tell a failure: in the clerk's words.
std::shared_ptr<db::Connection> openHostDatabase(const std::string& file) {
    try {
        return db::Connection::openFile(file);
    } catch (const automation::AutomationError& failure) {
        automation::raiseInClerksWords(failure);
    }
}

}  // namespace

int runCall(const Options& options, std::ostream& out) {
    std::optional<GuiSession> gui;
    std::shared_ptr<ui::TerminalUi> terminal;
    if (options.gui) gui.emplace(options, out);
    else terminal = installUi(options, out);

    ObjectRef object = automation::createObject(options.progId);
    const auto& info = object->classInfo();

    if (options.database) object->put("Conn", Variant(openHostDatabase(*options.database)));
    if (info.find("frmTV")) object->put("frmTV", Variant(std::make_shared<HostForm>(out)));
    for (const auto& [name, value] : options.properties) object->put(name, Variant(value));

    std::vector<Variant> args;
    for (const auto& a : options.arguments) args.push_back(argumentValue(a));

    const automation::Member* member = info.find(options.member);
    CallKind kind = member && member->isProperty && args.empty() ? CallKind::PropertyGet : CallKind::Method;
    Variant result = object->invoke(options.member, kind, args);
    if (!result.isEmpty()) out << automation::describe(result) << '\n';

    if (info.find("RefreshGrid")) out << "RefreshGrid=" << (object->get("RefreshGrid").toBool() ? "True" : "False") << '\n';
    out.flush();
    if (gui) gui->finish();
    // The windows the call left open keep working, as they do for the host, until the person
    // closes them.
    if (terminal) terminal->runWhileFormsAreOpen();
    return 0;
}

}  // namespace addin
