#pragma once
// A window: a class with named controls and event handlers. Each component writes its windows
// as subclasses of Form, creating the controls in createControls() and keeping all of the
// window's logic there; the installed Ui only presents them.
//
// Life of a form, as in the original runtime: load (controls created from their design-time
// values, then onLoad), show modally or not, hide (still loaded: controls keep their contents),
// unload (onQueryUnload and onUnload may refuse; the controls go, the object and its fields stay
// with whoever holds it). Reaching a control of a form that is not loaded loads it. A loaded form
// is kept in its thread's list of open forms, so a window shown without a modal loop outlives the
// call that showed it.
//
// Forms are owned by std::shared_ptr (std::make_shared or defaultInstance).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "platform/ui/controls.h"

namespace ui {

enum class Modality { Modeless, Modal };

// Colours as 0xRRGGBB.
inline constexpr std::uint32_t White = 0xFFFFFF;

// Why a form is being unloaded, with the original's numbers.
enum class UnloadMode { ControlMenu = 0, Code = 1 };

class Form : public std::enable_shared_from_this<Form> {
public:
    explicit Form(std::string name);
    virtual ~Form();
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    const std::string& name() const { return name_; }
    const std::string& caption() const { return caption_; }
    void setCaption(std::string caption) { caption_ = std::move(caption); }

    bool isLoaded() const { return loaded_; }
    bool isVisible() const { return loaded_ && visible_; }
    bool isModal() const { return modal_; }  // shown modally and not yet ended

    void load();
    // Loads when needed and shows. Modal: returns once the form is hidden or unloaded. Showing
    // a visible form modally raises error 400, as the original does.
    void show(Modality modality = Modality::Modeless);
    void hide();
    bool unload();  // false when onQueryUnload or onUnload refused
    bool close();   // the window's close box: unloads unless the form refuses

    // Size in twips. Raises onResize once the form has appeared, so the design may set its size.
    int width() const { return width_; }
    int height() const { return height_; }
    void resize(int width, int height);
    // Whether the person may change the window's size; unset, the presenter decides (a window
    // whose design gives it a size keeps it, one laid out by the presenter may grow).
    std::optional<bool> resizable() const { return resizable_; }
    void setResizable(bool resizable) { resizable_ = resizable; }
    // The window's background; unset, the desktop's own.
    std::optional<std::uint32_t> backColor() const { return backColor_; }
    void setBackColor(std::uint32_t rgb) { backColor_ = rgb; }

    // The order in which the Tab key moves between the controls, by name: those named, in that
    // order, then the others in creation order. Unset, creation order.
    void setTabOrder(std::vector<std::string> names) { tabOrder_ = std::move(names); }
    std::vector<Control*> tabOrder() const;

    // Controls by name, letter case ignored. control<C> loads the form when it is not loaded
    // and raises "Control not found" (730) for a missing name, a type mismatch for another kind.
    Control* find(std::string_view name) const;
    template <class C>
    C& control(std::string_view name) {
        Control& found = require(name);
        auto* typed = dynamic_cast<C*>(&found);
        if (!typed) wrongKind(found);
        return *typed;
    }
    Label& label(std::string_view name) { return control<Label>(name); }
    TextBox& textBox(std::string_view name) { return control<TextBox>(name); }
    ComboBox& comboBox(std::string_view name) { return control<ComboBox>(name); }
    CheckBox& checkBox(std::string_view name) { return control<CheckBox>(name); }
    Button& button(std::string_view name) { return control<Button>(name); }
    ProgressBar& progressBar(std::string_view name) { return control<ProgressBar>(name); }
    DatePicker& datePicker(std::string_view name) { return control<DatePicker>(name); }
    Grid& grid(std::string_view name) { return control<Grid>(name); }
    Timer& timer(std::string_view name) { return control<Timer>(name); }

    // In creation order.
    const std::vector<std::unique_ptr<Control>>& controls() const { return controls_; }
    Control* activeControl() const { return active_; }

    // The user pressing a button.
    void press(std::string_view buttonName) { button(buttonName).press(); }

    // What the clerk typed is what a button that saves goes on with: a list's text that names
    // no entry, a number box's text that is no number, or a grid's cell that does not hold what
    // its column must, is refused in a box
    // titled `title` naming the field, and the focus goes back to it. False when refused.
    bool typedTextsTaken(std::string_view title);
    // The words that name a field to the clerk (fieldCaption), else its name.
    std::string fieldName(const Control& field) const;

protected:
    // Adds a control; meant for createControls().
    template <class C>
    C& add(std::string name) {
        auto control = std::make_unique<C>(*this, std::move(name));
        C& ref = *control;
        adopt(std::move(control));
        return ref;
    }
    // The dialog's closing pair, added in this order: cmdOK "&Aceptar" (Enter) runs confirm once
    // every typed text was taken (typedTextsTaken);
    // cmdCancel "&Cancelar" (Escape) only hides the form, so whatever result the form keeps
    // stays as it was.
    void addOkCancel(std::function<void()> confirm);

    // The design: creates the controls with their initial values and wires their handlers.
    // Runs at every load, before onLoad.
    virtual void createControls() {}
    virtual void onLoad() {}
    virtual void onActivate() {}  // every time the form is shown
    virtual void onResize() {}     // also when it first appears after a load
    virtual void onQueryUnload(bool& cancel, UnloadMode mode) {}
    virtual void onUnload(bool& cancel) {}

private:
    friend class Control;
    friend std::shared_ptr<Form> defaultInstanceSlot(std::type_index, std::shared_ptr<Form> (*)());

    std::shared_ptr<Form> self();
    void adopt(std::unique_ptr<Control> control);
    Control& require(std::string_view name);
    [[noreturn]] void wrongKind(const Control& control) const;
    void dispatch(const std::function<void()>& handler);
    void discardControls();
    bool unloadFor(UnloadMode mode);

    std::string name_;
    std::string caption_;
    bool loaded_ = false;
    bool visible_ = false;
    bool modal_ = false;
    bool unloading_ = false;
    bool appeared_ = false;     // shown since the last load
    bool wasUnloaded_ = false;  // a default instance is replaced once unloaded
    int dispatchDepth_ = 0;
    int width_ = 0, height_ = 0;
    std::optional<bool> resizable_;
    std::optional<std::uint32_t> backColor_;
    std::vector<std::string> tabOrder_;
    std::vector<std::unique_ptr<Control>> controls_;
    // Controls of an earlier load, kept until the next load so that a handler that unloads its
    // own form can still finish.
    std::vector<std::unique_ptr<Control>> retired_;
    Control* active_ = nullptr;
};

// The loaded forms of the calling thread, in the order they were loaded.
std::vector<std::shared_ptr<Form>> openForms();
// The first open form of that name on this thread (letter case ignored), or nullptr.
std::shared_ptr<Form> findOpenForm(std::string_view name);

// The form's default instance on the calling thread, created on first use and again on the first
// use after it was unloaded. A caller that reads a form's fields after the form unloaded itself
// keeps the pointer it showed.
std::shared_ptr<Form> defaultInstanceSlot(std::type_index type, std::shared_ptr<Form> (*make)());
template <class F>
std::shared_ptr<F> defaultInstance() {
    static_assert(std::is_base_of_v<Form, F>);
    return std::static_pointer_cast<F>(
        defaultInstanceSlot(typeid(F), [] { return std::shared_ptr<Form>(std::make_shared<F>()); }));
}

// Timers of this thread's open forms (or of one form): when the next one is due.
std::optional<Millis> nextTimerDue(const Form* only = nullptr);
// Ticks every timer of this thread's open forms that is due at `now`.
void fireDueTimers(Millis now);

}  // namespace ui
