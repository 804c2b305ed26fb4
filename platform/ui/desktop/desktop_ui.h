#pragma once
// The presenter of a Linux desktop, on Qt Widgets: every form becomes a window (form_window.h),
// every box a dialog in Spanish (boxes.h). A host installs it for its process
// (ui::install(std::make_shared<ui::desktop::DesktopUi>())) and uses it on the thread of its
// windows; a host without a Qt application of its own gets one made here.
//
// A form shown modally runs its window's own event loop and the call returns once the form is
// hidden or unloaded; an error a handler raises meanwhile ends the display and reaches the code
// that showed the form. A form shown without a modal loop keeps its window after the call
// returns and works whenever the host's thread runs its event loop (or yields, doEvents). The
// forms' timers tick from that loop, on the presenter's clock. An error raised by a handler that
// nobody called is shown in a box, titled with the window's caption.
//
// Whoever drives the windows in place of a person (the host driver, tests) registers hooks: each
// runs once a window or box has appeared, from within its event loop.

#include <QFont>
#include <QLocale>
#include <QPointer>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/desktop/screenshots.h"
#include "platform/ui/form.h"
#include "platform/ui/ui.h"

class QDialog;
class QEventLoop;
class QInputDialog;
class QMessageBox;
class QTimer;
class QWidget;

namespace ui::desktop {

class FormWindow;

class DesktopUi final : public Ui {
public:
    using WindowHook = std::function<void(Form&, FormWindow&)>;
    using MessageHook = std::function<void(QMessageBox&, const Message&)>;
    using InputHook = std::function<void(QInputDialog&, const InputRequest&)>;

    // Throws std::runtime_error when there is no display to show windows on.
    explicit DesktopUi(std::shared_ptr<Clock> clock = std::make_shared<SteadyClock>());
    ~DesktopUi() override;
    DesktopUi(const DesktopUi&) = delete;
    DesktopUi& operator=(const DesktopUi&) = delete;

    void onWindowShown(WindowHook hook) { windowHook_ = std::move(hook); }
    void onMessageShown(MessageHook hook) { messageHook_ = std::move(hook); }
    void onInputShown(InputHook hook) { inputHook_ = std::move(hook); }

    // Saves a picture of every window and box each time it appears (see screenshots.h), named
    // by its form ("MessageBox", "InputBox" for the boxes).
    void saveScreenshotsIn(std::filesystem::path folder);
    // A picture of the window now, when pictures are being saved.
    void screenshot(QWidget& window, const std::string& name);

    // The window that shows the form now, or nullptr.
    FormWindow* windowOf(const Form& form) const;
    // Runs the event loop until no window is left open (for a host whose own loop is done).
    void runWhileWindowsAreOpen();
    // Runs what has been posted to the event loop until every window's appearance has been
    // dealt with (its picture, its hook).
    void settle();

    // The text of windows and boxes: the design's font (Segoe UI) where installed, else the
    // desktop's own.
    const QFont& font() const { return font_; }
    const QLocale& locale() const { return locale_; }

    // What the person did with a window: runs it, then brings every window up to date and ends
    // the modal displays whose forms are no longer shown.
    void act(FormWindow& window, const std::function<void()>& action);

    Answer showMessage(const Message& message) override;
    std::optional<std::string> askInput(const InputRequest& request) override;
    void runModal(Form& form) override;
    void shown(Form& form) override;
    void doEvents() override;
    void setBusyPointer(bool busy) override;
    bool busyPointer() const override { return busy_; }
    Clock& clock() override { return *clock_; }

private:
    FormWindow& present(Form& form, bool modal);
    // Shows a box in its own loop, its picture taken and the hook run once it has appeared.
    int runBox(QDialog& box, const std::string& name, const std::function<void()>& hook);
    void appeared(FormWindow& window);
    void refreshAll();
    void tick();
    void failed(FormWindow* window, std::exception_ptr error);
    void removeClosedWindows();
    QWidget* topWindow() const;
    void requireWindowThread() const;

    std::shared_ptr<Clock> clock_;
    QFont font_;
    QLocale locale_;
    std::vector<std::unique_ptr<FormWindow>> windows_;
    std::vector<FormWindow*> modalStack_;
    std::vector<QPointer<FormWindow>> unsettled_;  // appeared, hook not run yet
    std::unique_ptr<QTimer> pump_;
    std::unique_ptr<QObject> focusShown_;  // FocusShown (form_window.h)
    QEventLoop* idleLoop_ = nullptr;
    std::optional<Screenshots> screenshots_;
    WindowHook windowHook_;
    MessageHook messageHook_;
    InputHook inputHook_;
    std::exception_ptr hookError_;  // of a hook of a window shown without a modal loop
    int depth_ = 0;  // actions and boxes under way: windows are not removed meanwhile
    bool busy_ = false;
};

}  // namespace ui::desktop
