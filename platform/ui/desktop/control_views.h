#pragma once
// One control of a form as a widget: made from the control, brought up to date from it whenever
// the form's code may have changed it (captions, texts, lists, values, what is enabled or shown),
// and feeding what the person does with the widget back as the control's own changes, which
// raise the form's handlers as typing, choosing and clicking do.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/ui/controls.h"

class QWidget;

namespace ui::desktop {

class FormWindow;

class ControlView {
public:
    ControlView(FormWindow& window, const Control& control, QWidget* widget);
    virtual ~ControlView();
    ControlView(const ControlView&) = delete;
    ControlView& operator=(const ControlView&) = delete;

    const std::string& name() const { return name_; }
    ControlKind kind() const { return kind_; }
    QWidget* widget() const { return widget_; }

    // Brings the widget up to date with the control. The widget's own signals meanwhile are not
    // taken for the person's doing.
    void pull(Control& control);

    // Hands what the person typed over to the control, for a widget that holds it back until
    // the person moves on (a date field takes the date once it is all typed). When the control
    // cannot take it, the text stays and the sentence that refuses it comes back, naming the
    // field by `caption`; otherwise nothing.
    virtual std::string settle(std::string_view caption) { return {}; }

protected:
    virtual void pullValue(Control& control) = 0;
    // What the person did, applied to the control (found again by name: the form's code may have
    // reloaded it) unless the change comes from pull() or the window refuses it (another field
    // holds a text it cannot take).
    void act(std::function<void(Control&)> action);
    bool pulling() const { return pulling_; }

private:
    FormWindow& window_;
    std::string name_;
    ControlKind kind_;
    QWidget* widget_;  // owned by the window
    bool pulling_ = false;
};

// The view of a control, its widget a child of `parent`; nullptr for a timer, which has none.
// `placed`: the design gives the control its place and size (a label's text then scrolls within
// them when it is longer).
std::unique_ptr<ControlView> makeView(FormWindow& window, Control& control, QWidget* parent, bool placed);

}  // namespace ui::desktop
