#include "platform/ui/desktop/form_window.h"

#include <QCloseEvent>
#include <QFocusEvent>
#include <algorithm>
#include <QEventLoop>
#include <QLayout>
#include <QLineEdit>
#include <QPalette>
#include <QResizeEvent>

#include "platform/ui/desktop/desktop_ui.h"
#include "platform/ui/desktop/form_layout.h"
#include "platform/ui/desktop/twips.h"
#include "platform/ui/arrangement.h"
#include "platform/ui/message_box.h"
#include "platform/ui/names.h"

namespace ui::desktop {

namespace {
constexpr int ArrangedMinimumTwips = 6300;   // a window laid out here is at least 420 pixels wide
constexpr int ArrangedMaximumTwips = 10800;  // and, unless a word needs more, at most 720
}

FormWindow::FormWindow(DesktopUi& ui, Form& form, bool modal)
    : ui_(ui), owner_(form.weak_from_this()), shared_(!form.weak_from_this().expired()), form_(&form),
      formName_(form.name()), modal_(modal) {
    setObjectName(QString::fromStdString(form.name()));
    setFont(ui.font());
    setLocale(ui.locale());
    for (const auto& control : form.controls()) {
        design_.emplace_back(control->name(), control->kind());
        if (auto view = makeView(*this, *control, this, placedByDesign(form, *control))) views_.push_back(std::move(view));
    }
    placed_ = layOut(*this, form, [this](const Control& control) { return view(control.name()); });
    applyTabOrder(form);
    if (const auto color = form.backColor()) {
        QPalette colors = palette();
        colors.setColor(QPalette::Window, QColor::fromRgb(static_cast<QRgb>(*color)));
        setPalette(colors);
        setAutoFillBackground(true);
    }
    designed_ = form.width() > 0 && form.height() > 0;
    // A window laid out here keeps the size its contents need, unless it holds a grid, which
    // takes whatever room the person gives it.
    const bool holdsGrid = std::any_of(form.controls().begin(), form.controls().end(),
                                       [](const auto& control) { return control->kind() == ControlKind::Grid; });
    const bool resizable = form.resizable().value_or(!designed_ && holdsGrid);
    Qt::WindowFlags flags = Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (resizable) flags |= Qt::WindowMinMaxButtonsHint;
    setWindowFlags(flags);
    setSizeGripEnabled(resizable);
    if (designed_) applyDesignSize(form);
    else if (resizable) setMinimumWidth(toPixels(ArrangedMinimumTwips, *this));
    fitted_ = !designed_ && !resizable && layout();
    refresh();
}

FormWindow::~FormWindow() = default;

Form* FormWindow::form() const {
    if (shared_ && owner_.expired()) return nullptr;
    return form_;
}

bool FormWindow::shows(const Form& form) const {
    if (&form != this->form() || form.controls().size() != design_.size()) return false;
    for (std::size_t i = 0; i < design_.size(); ++i)
        if (form.controls()[i]->name() != design_[i].first || form.controls()[i]->kind() != design_[i].second)
            return false;
    return true;
}

ControlView* FormWindow::view(std::string_view controlName) const {
    for (const auto& view : views_)
        if (sameName(view->name(), controlName)) return view.get();
    return nullptr;
}

QWidget* FormWindow::widget(std::string_view controlName) const {
    const ControlView* found = view(controlName);
    return found ? found->widget() : nullptr;
}

void FormWindow::applyTabOrder(const Form& form) {
    QWidget* previous = nullptr;
    for (const Control* control : form.tabOrder()) {
        QWidget* next = widget(control->name());
        if (!next || !(next->focusPolicy() & Qt::TabFocus)) continue;
        if (previous) setTabOrder(previous, next);
        previous = next;
    }
}

void FormWindow::applyDesignSize(const Form& form) {
    designSize_ = {form.width(), form.height()};
    const QSize client(toPixels(form.width(), *this), toPixels(form.height(), *this));
    if (form.resizable().value_or(false)) {
        setMinimumSize(1, 1);
        resize(client);
    } else {
        setFixedSize(client);
    }
}

void FormWindow::fitContents() {
    QLayout& contents = *layout();
    contents.activate();
    // The width is chosen once, from what the contents would like, so that texts written later
    // wrap within it instead of moving everything; it grows only for a word wider than it.
    if (fittedWidth_ == 0)
        fittedWidth_ = std::clamp(contents.totalSizeHint().width(), toPixels(ArrangedMinimumTwips, *this),
                                  toPixels(ArrangedMaximumTwips, *this));
    fittedWidth_ = std::max(fittedWidth_, contents.totalMinimumSize().width());
    int height = contents.hasHeightForWidth() ? contents.totalHeightForWidth(fittedWidth_)
                                              : contents.totalSizeHint().height();
    height = std::max(height, contents.totalMinimumSize().height());
    // Never smaller while shown: a shorter text does not move what stands below it.
    if (isVisible()) height = std::max(height, this->height());
    if (size() != QSize(fittedWidth_, height)) setFixedSize(fittedWidth_, height);
}

bool FormWindow::refresh() {
    Form* form = this->form();
    if (!form || !form->isVisible()) return false;
    const QString caption = QString::fromStdString(form->caption());
    if (windowTitle() != caption) setWindowTitle(caption);
    if (designed_ && designSize_ != std::pair{form->width(), form->height()}) applyDesignSize(*form);
    for (const auto& view : views_) {
        Control* control = form->find(view->name());
        if (!control) continue;
        view->pull(*control);
        if (placed_.count(view->name())) place(*view->widget(), *control);
    }
    if (fitted_) fitContents();
    // The form's code moved the focus.
    const Control* active = form->activeControl();
    if (active && active->name() != focused_) {
        focused_ = active->name();
        if (QWidget* target = widget(focused_); target && target->isVisibleTo(this)) target->setFocus();
    }
    return true;
}

void FormWindow::act(const std::function<void(Form&)>& action) {
    Form* form = this->form();
    if (!form || !form->isLoaded()) return;
    ui_.act(*this, [&] { action(*form); });
}

bool FormWindow::accepts(std::string_view acting) {
    Form* form = this->form();
    if (!form || isCancel(*form, acting)) return true;
    for (const auto& field : views_)
        if (!sameName(field->name(), acting) && !settle(*field)) return false;
    return true;
}

bool FormWindow::isCancel(const Form& form, std::string_view control) {
    const auto* button = dynamic_cast<const Button*>(form.find(control));
    return button && button->isCancel();
}

bool FormWindow::settle(ControlView& field) {
    Form* form = this->form();
    const Control* control = form ? form->find(field.name()) : nullptr;
    if (!control) return true;
    const std::string refusal = field.settle(fieldCaption(*form, *control));
    if (refusal.empty()) return true;
    // The clerk is put back where the text stands, then told why.
    focused_ = field.name();
    field.widget()->setFocus(Qt::OtherFocusReason);
    if (auto* edit = qobject_cast<QLineEdit*>(field.widget())) edit->selectAll();
    ui_.act(*this, [&] { ui::inform(refusal, form->caption()); });
    return false;
}

void FormWindow::focusMoved(QWidget* focused) {
    for (const auto& view : views_) {
        if (view->widget() != focused && !view->widget()->isAncestorOf(focused)) continue;
        if (view->name() == focused_) return;
        // Leaving a field hands what was typed into it over, or is refused (not for Cancel).
        if (Form* form = this->form(); form && !isCancel(*form, view->name()))
            if (ControlView* left = this->view(focused_); left && !settle(*left)) return;
        focused_ = view->name();
        act([name = view->name()](Form& form) {
            if (Control* control = form.find(name); control && !control->hasFocus()) control->setFocus();
        });
        return;
    }
}

bool FocusShown::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::FocusIn) return false;
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    // Back from the list or calendar a field opened, the focus is where it was, shown as it was.
    if (reason == Qt::PopupFocusReason) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    auto* window = widget ? dynamic_cast<FormWindow*>(widget->window()) : nullptr;
    // After the toolkit has decided for itself (it shows the mark only after Tab, and keeps it).
    if (window) window->setAttribute(Qt::WA_KeyboardFocusChange, reason != Qt::MouseFocusReason);
    return false;
}

void FormWindow::closeEvent(QCloseEvent* event) {
    // The window goes once the form is hidden or unloaded, which refresh() notices.
    event->ignore();
    act([](Form& form) { form.close(); });
}

void FormWindow::reject() {
    // Escape presses the cancel button; without one it does nothing.
    act([](Form& form) {
        for (const auto& control : form.controls()) {
            if (control->kind() != ControlKind::Button || !control->visible() || !control->enabled()) continue;
            auto& button = static_cast<Button&>(*control);
            if (button.isCancel()) return button.click();
        }
    });
}

void FormWindow::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    Form* form = this->form();
    if (!designed_ || !form || !form->resizable().value_or(false)) return;
    const std::pair twips{toTwips(event->size().width(), *this), toTwips(event->size().height(), *this)};
    if (twips == designSize_) return;
    designSize_ = twips;
    act([twips](Form& form) { form.resize(twips.first, twips.second); });
}

}  // namespace ui::desktop
