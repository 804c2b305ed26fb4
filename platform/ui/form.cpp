#include "platform/ui/form.h"

#include <algorithm>
#include <map>
#include <stdexcept>

#include "platform/automation/error.h"
#include "platform/ui/arrangement.h"
#include "platform/ui/message_box.h"
#include "platform/ui/names.h"

namespace ui {

namespace {

// The original runtime's numbers for a form used out of turn.
constexpr int ObjectWasUnloaded = 364;
constexpr int CannotUnloadHere = 365;
constexpr int InvalidPropertyValue = 380;
constexpr int AlreadyShown = 400;
constexpr int ControlNotFound = 730;

// The thread's loaded forms. The list holds them, so a window shown without a modal loop stays
// alive after the call that showed it. The flag stays readable while the thread's objects are
// destroyed in whatever order: a form destroyed then must not touch the list.
thread_local bool openListAlive = false;
struct OpenFormList {
    std::vector<std::shared_ptr<Form>> forms;
    OpenFormList() { openListAlive = true; }
    ~OpenFormList() {
        openListAlive = false;
        auto closing = std::move(forms);
    }
};
thread_local OpenFormList openList;
thread_local std::map<std::type_index, std::shared_ptr<Form>> defaultInstances;

void addOpen(std::shared_ptr<Form> form) { openList.forms.push_back(std::move(form)); }

void removeOpen(const Form* form) {
    if (!openListAlive) return;
    auto& forms = openList.forms;
    forms.erase(std::remove_if(forms.begin(), forms.end(), [form](const auto& f) { return f.get() == form; }),
                forms.end());
}

struct DepthGuard {
    int& depth;
    explicit DepthGuard(int& d) : depth(d) { ++depth; }
    ~DepthGuard() { --depth; }
};

}  // namespace

Form::Form(std::string name) : name_(std::move(name)) {}

Form::~Form() {
    if (loaded_) removeOpen(this);
}

std::shared_ptr<Form> Form::self() {
    if (auto owned = weak_from_this().lock()) return owned;
    // Not owned by a shared_ptr: refer to it without owning it.
    return std::shared_ptr<Form>(std::shared_ptr<Form>(), this);
}

void Form::dispatch(const std::function<void()>& handler) {
    auto keep = self();
    auto call = handler;  // the control that owns the handler may be discarded while it runs
    DepthGuard depth(dispatchDepth_);
    call();
}

void Form::adopt(std::unique_ptr<Control> control) {
    if (find(control->name()))
        throw std::logic_error("form " + name_ + " has two controls named " + control->name());
    controls_.push_back(std::move(control));
}

void Form::discardControls() {
    active_ = nullptr;
    for (auto& control : controls_) retired_.push_back(std::move(control));
    controls_.clear();
}

void Form::load() {
    if (loaded_) return;
    auto keep = self();
    if (dispatchDepth_ == 0) retired_.clear();
    loaded_ = true;
    visible_ = false;
    appeared_ = false;
    addOpen(keep);
    try {
        dispatch([this] {
            createControls();
            onLoad();
        });
    } catch (...) {
        // A form whose load failed is not loaded, as in the original.
        discardControls();
        loaded_ = false;
        removeOpen(this);
        throw;
    }
}

void Form::show(Modality modality) {
    auto keep = self();
    if (modality == Modality::Modal && isVisible())
        automation::raise(AlreadyShown, "Form already displayed; can't show modally");
    load();
    if (!loaded_) automation::raise(ObjectWasUnloaded, "Object was unloaded");
    visible_ = true;
    if (!appeared_) {
        appeared_ = true;
        dispatch([this] { onResize(); });
    }
    dispatch([this] { onActivate(); });
    if (!isVisible()) return;
    if (modality == Modality::Modeless) {
        current()->shown(*this);
        return;
    }
    modal_ = true;
    struct EndModal {
        bool& modal;
        ~EndModal() { modal = false; }
    } endModal{modal_};
    current()->runModal(*this);
}

void Form::addOkCancel(std::function<void()> confirm) {
    auto& ok = add<Button>("cmdOK");
    ok.setCaption("&Aceptar");
    ok.setDefault(true);
    ok.onClick = [this, confirm = std::move(confirm)] {
        if (typedTextsTaken(caption())) confirm();
    };
    auto& cancel = add<Button>("cmdCancel");
    cancel.setCaption("&Cancelar");
    cancel.setCancel(true);
    cancel.onClick = [this] { hide(); };
}

std::string Form::fieldName(const Control& field) const {
    std::string caption = fieldCaption(*this, field);
    return caption.empty() ? field.name() : caption;
}

bool Form::typedTextsTaken(std::string_view title) {
    for (const auto& control : controls_) {
        std::string refusal;
        if (control->kind() == ControlKind::ComboBox)
            refusal = static_cast<const ComboBox&>(*control).refusal(fieldName(*control));
        else if (control->kind() == ControlKind::TextBox)
            refusal = static_cast<const TextBox&>(*control).refusal(fieldName(*control));
        else if (control->kind() == ControlKind::Grid)
            refusal = static_cast<const Grid&>(*control).refusal();
        if (refusal.empty()) continue;
        // The clerk is told, then put back in the field to correct it.
        inform(refusal, std::string(title));
        if (Control* field = find(control->name())) field->setFocus();
        return false;
    }
    return true;
}

void Form::hide() {
    load();
    visible_ = false;
}

bool Form::unload() { return unloadFor(UnloadMode::Code); }
bool Form::close() { return unloadFor(UnloadMode::ControlMenu); }

bool Form::unloadFor(UnloadMode mode) {
    if (!loaded_) return true;
    if (unloading_) automation::raise(CannotUnloadHere, "Unable to unload within this context");
    auto keep = self();
    unloading_ = true;
    struct EndUnloading {
        bool& flag;
        ~EndUnloading() { flag = false; }
    } endUnloading{unloading_};
    bool cancel = false;
    dispatch([&] { onQueryUnload(cancel, mode); });
    if (cancel) return false;
    dispatch([&] { onUnload(cancel); });
    if (cancel) return false;
    visible_ = false;
    loaded_ = false;
    wasUnloaded_ = true;
    discardControls();
    removeOpen(this);
    return true;
}

void Form::resize(int width, int height) {
    if (width < 0 || height < 0) automation::raise(InvalidPropertyValue, "Invalid property value");
    load();
    width_ = width;
    height_ = height;
    if (appeared_) dispatch([this] { onResize(); });
}

Control* Form::find(std::string_view name) const {
    for (const auto& control : controls_)
        if (sameName(control->name(), name)) return control.get();
    return nullptr;
}

std::vector<Control*> Form::tabOrder() const {
    std::vector<Control*> order;
    for (const auto& name : tabOrder_)
        if (Control* control = find(name); control && std::find(order.begin(), order.end(), control) == order.end())
            order.push_back(control);
    for (const auto& control : controls_)
        if (std::find(order.begin(), order.end(), control.get()) == order.end()) order.push_back(control.get());
    return order;
}

Control& Form::require(std::string_view name) {
    load();
    if (Control* found = find(name)) return *found;
    automation::raise(ControlNotFound, "Control '" + std::string(name) + "' not found");
}

void Form::wrongKind(const Control& control) const {
    automation::raise(automation::errors::TypeMismatch,
                      "Type mismatch: " + control.name() + " of " + name_ + " is a " + kindName(control.kind()));
}

std::vector<std::shared_ptr<Form>> openForms() { return openList.forms; }

std::shared_ptr<Form> findOpenForm(std::string_view name) {
    for (const auto& form : openList.forms)
        if (sameName(form->name(), name)) return form;
    return nullptr;
}

std::shared_ptr<Form> defaultInstanceSlot(std::type_index type, std::shared_ptr<Form> (*make)()) {
    auto& slot = defaultInstances[type];
    if (!slot || (slot->wasUnloaded_ && !slot->loaded_)) slot = make();
    return slot;
}

namespace {
template <class Visit>
void forEachActiveTimer(const Form& form, Visit visit) {
    for (const auto& control : form.controls())
        if (auto* timer = dynamic_cast<Timer*>(control.get()); timer && timer->active()) visit(*timer);
}
}  // namespace

std::optional<Millis> nextTimerDue(const Form* only) {
    std::optional<Millis> next;
    for (const auto& form : openList.forms) {
        if (only && form.get() != only) continue;
        forEachActiveTimer(*form, [&](const Timer& t) { next = next ? std::min(*next, t.dueAt()) : t.dueAt(); });
    }
    return next;
}

void fireDueTimers(Millis now) {
    // Handlers may load, unload and show forms: work on a copy of the list and look every
    // timer up again right before it ticks.
    for (const auto& form : openForms()) {
        std::vector<std::string> due;
        forEachActiveTimer(*form, [&](const Timer& t) {
            if (t.dueAt() <= now) due.push_back(t.name());
        });
        for (const auto& name : due) {
            if (!form->isLoaded()) break;
            auto* timer = dynamic_cast<Timer*>(form->find(name));
            if (timer && timer->active() && timer->dueAt() <= now) timer->tick();
        }
    }
}

}  // namespace ui
