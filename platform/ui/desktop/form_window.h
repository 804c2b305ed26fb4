#pragma once
// The window of one showing of a form: its caption, a widget per control (control_views.h) laid
// out as form_layout.h says, the close box as the form's close, Escape as its cancel button and
// Enter as its default button. The window never changes the form by itself: what the person does
// reaches the form through act(), and refresh() brings the widgets up to date with the form.

#include <QDialog>
#include <exception>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/desktop/control_views.h"
#include "platform/ui/form.h"

class QEventLoop;

namespace ui::desktop {

class DesktopUi;

class FormWindow final : public QDialog {
public:
    FormWindow(DesktopUi& ui, Form& form, bool modal);
    ~FormWindow() override;

    // The form, while it exists and the window shows it.
    Form* form() const;
    // The window is done with the form (its modal display has ended): it forgets it.
    void detach() { form_ = nullptr; }
    const std::string& formName() const { return formName_; }
    bool modal() const { return modal_; }
    // Whether this window shows this form as it is loaded now (the same controls).
    bool shows(const Form& form) const;

    // The widget of a control, by its name (letter case ignored); nullptr when there is none.
    QWidget* widget(std::string_view controlName) const;

    // Brings the widgets up to date with the form. False once the form is hidden, unloaded or
    // gone: the window has nothing to show then.
    bool refresh();

    // Runs what the person did; see DesktopUi::act.
    void act(const std::function<void(Form&)>& action);
    // Whether the control `acting` may take what the person does now: the other fields first
    // take what was typed into them (a date field holds it back until then); one that cannot
    // refuses, puts the focus back on itself and says why. The cancel button is always taken.
    bool accepts(std::string_view acting);
    // Makes the control of the focused widget the form's active control.
    void focusMoved(QWidget* focused);

    // The modal display's own loop, while it runs, and what a handler raised during it.
    QEventLoop* loop() const { return loop_; }
    void setLoop(QEventLoop* loop) { loop_ = loop; }
    void fail(std::exception_ptr error) { error_ = error; }
    std::exception_ptr takeError() { return std::exchange(error_, nullptr); }

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyDesignSize(const Form& form);
    // A window laid out here takes the size its contents need.
    void fitContents();
    // Tab moves between the widgets in the form's tab order.
    void applyTabOrder(const Form& form);
    ControlView* view(std::string_view controlName) const;
    // The field takes what was typed into it; false, once the refusal is shown, when it cannot.
    bool settle(ControlView& field);
    static bool isCancel(const Form& form, std::string_view control);

    DesktopUi& ui_;
    std::weak_ptr<Form> owner_;  // empty for a form nobody shares: then only `form_`
    bool shared_ = false;
    Form* form_;
    std::string formName_;
    bool modal_;
    std::vector<std::pair<std::string, ControlKind>> design_;  // the controls shown, in order
    std::vector<std::unique_ptr<ControlView>> views_;
    std::set<std::string> placed_;  // controls at the design's own positions
    bool designed_ = false;         // the design gives the window's size
    std::pair<int, int> designSize_{0, 0};
    bool fitted_ = false;  // sized to its contents (fitContents)
    int fittedWidth_ = 0;
    std::string focused_;  // the control whose widget last took the focus
    QEventLoop* loop_ = nullptr;
    std::exception_ptr error_;
};

// Where the focus is, every form window shows it (the frame a control draws once Tab has moved the
// focus to it) however the focus got there: the window opening on a field, the form's code moving
// it, a key; only a click leaves it unmarked, as the desktop does, and a list or calendar closing
// leaves the field as it was before it opened. One for the application, filtering its events.
class FocusShown final : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace ui::desktop
