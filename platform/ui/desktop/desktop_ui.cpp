#include "platform/ui/desktop/desktop_ui.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFontDatabase>
#include <QInputDialog>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QThread>
#include <QTimer>
#include <QTranslator>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#include "platform/automation/clerk_words.h"
#include "platform/locale/locale.h"
#include "platform/ui/desktop/boxes.h"
#include "platform/ui/desktop/form_window.h"

namespace ui::desktop {

namespace {

constexpr int PumpInterval = 25;      // milliseconds between looks at the forms' timers
constexpr int ActivationWait = 3000;  // milliseconds a busy desktop may take to activate a window
const char* const DesignFont = "Segoe UI";

bool hasDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        if (const char* value = std::getenv(name); value && *value) return true;
    return false;
}

QApplication& application() {
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) return *app;
    if (QCoreApplication::instance()) throw std::runtime_error("the process runs a Qt application without windows");
    if (!hasDisplay()) throw std::runtime_error("there is no display to show windows on (DISPLAY is not set)");
    // Made once for the process and kept until it ends: every window must go before it does.
    static int argc = 1;
    static char name[] = "addin";
    static char* argv[] = {name, nullptr};
    auto* app = new QApplication(argc, argv);
    // The toolkit's own words (the menus of a text field, the calendar's) in Spanish, then the
    // words of the Spanish message boxes over them.
    auto* toolkitWords = new QTranslator(app);
    if (toolkitWords->load(QLocale(QLocale::Spanish), "qtbase", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app->installTranslator(toolkitWords);
    app->installTranslator(new SpanishWords(app));
    return *app;
}

QFont designFont() {
    QFont font = QApplication::font();
    if (QFontDatabase::hasFamily(DesignFont)) font.setFamily(DesignFont);
    return font;
}

QLocale regionalLocale() { return QLocale(QString::fromStdString(locale::current().name).replace('-', '_')); }

std::string describe(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return automation::clerkWords(e);
    } catch (...) {
        return "Error";
    }
}

struct Depth {
    int& depth;
    explicit Depth(int& d) : depth(d) { ++depth; }
    ~Depth() { --depth; }
};

}  // namespace

DesktopUi::DesktopUi(std::shared_ptr<Clock> clock) : clock_(std::move(clock)) {
    QApplication& app = application();
    font_ = designFont();
    locale_ = regionalLocale();
    pump_ = std::make_unique<QTimer>();
    QObject::connect(pump_.get(), &QTimer::timeout, pump_.get(), [this] { tick(); });
    pump_->start(PumpInterval);
    QObject::connect(&app, &QApplication::focusChanged, pump_.get(), [this](QWidget*, QWidget* now) {
        if (!now) return;
        for (const auto& window : windows_)
            if (window->isAncestorOf(now)) return window->focusMoved(now);
    });
    focusShown_ = std::make_unique<FocusShown>();
    app.installEventFilter(focusShown_.get());
}

DesktopUi::~DesktopUi() {
    if (busy_) QApplication::restoreOverrideCursor();
    pump_.reset();
    focusShown_.reset();
    windows_.clear();
}

void DesktopUi::requireWindowThread() const {
    if (QThread::currentThread() != QCoreApplication::instance()->thread())
        throw std::logic_error("the desktop presenter works on the thread of the application's windows only");
}

void DesktopUi::saveScreenshotsIn(std::filesystem::path folder) { screenshots_.emplace(std::move(folder)); }

void DesktopUi::screenshot(QWidget& window, const std::string& name) {
    if (screenshots_) screenshots_->save(window, name);
}

FormWindow* DesktopUi::windowOf(const Form& form) const {
    for (const auto& window : windows_)
        if (window->form() == &form && window->isVisible()) return window.get();
    return nullptr;
}

QWidget* DesktopUi::topWindow() const {
    if (!modalStack_.empty()) return modalStack_.back();
    for (auto it = windows_.rbegin(); it != windows_.rend(); ++it)
        if ((*it)->isVisible()) return it->get();
    return nullptr;
}

FormWindow& DesktopUi::present(Form& form, bool modal) {
    requireWindowThread();
    removeClosedWindows();
    FormWindow* window = nullptr;
    for (const auto& open : windows_)
        if (!modal && !open->modal() && open->isVisible() && open->shows(form)) window = open.get();
    const bool appears = !window;
    if (!window) {
        windows_.push_back(std::make_unique<FormWindow>(*this, form, modal));
        window = windows_.back().get();
    }
    if (modal) {
        window->setWindowModality(Qt::ApplicationModal);
        if (QWidget* owner = topWindow(); owner && owner != window) {
            window->winId();
            window->windowHandle()->setTransientParent(owner->windowHandle());
        }
    }
    // The focus the form's code gave before the window is shown, which the window takes when it
    // is activated instead of its first field; and again once shown, for a window shown before.
    window->refresh();
    window->show();
    window->raise();
    window->activateWindow();
    window->refresh();
    if (appears) appeared(*window);
    return *window;
}

void DesktopUi::appeared(FormWindow& window) {
    unsettled_.emplace_back(&window);
    QTimer::singleShot(0, &window, [this, target = &window] {
        unsettled_.erase(std::remove(unsettled_.begin(), unsettled_.end(), target), unsettled_.end());
        if (!windowHook_ && !screenshots_) return;
        // Whoever stands in for the person acts once the window is the active one, as the person
        // would: the focus and what follows it (a field selecting its text) are there by then.
        const QPointer<FormWindow> guard(target);
        QElapsedTimer waited;
        waited.start();
        while (guard && guard->isVisible() && !guard->isActiveWindow() && waited.elapsed() < ActivationWait)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (!guard) return;
        Form* form = target->form();
        if (!form || !target->isVisible()) return;
        Depth depth(depth_);  // the hook may close the window: it stays until the hook is done
        try {
            screenshot(*target, target->formName());
            if (windowHook_) windowHook_(*form, *target);
        } catch (...) {
            if (target->loop()) {
                target->fail(std::current_exception());
                target->loop()->quit();
            } else {
                hookError_ = std::current_exception();
            }
        }
    });
}

void DesktopUi::settle() {
    while (std::any_of(unsettled_.begin(), unsettled_.end(), [](const auto& window) { return !window.isNull(); }))
        QCoreApplication::processEvents();
    unsettled_.clear();
    if (auto error = std::exchange(hookError_, nullptr)) std::rethrow_exception(error);
}

void DesktopUi::runWhileWindowsAreOpen() {
    requireWindowThread();
    settle();
    if (std::none_of(windows_.begin(), windows_.end(), [](const auto& window) { return window->isVisible(); })) return;
    QEventLoop loop;
    idleLoop_ = &loop;
    loop.exec();
    idleLoop_ = nullptr;
    if (auto error = std::exchange(hookError_, nullptr)) std::rethrow_exception(error);
}

void DesktopUi::act(FormWindow& window, const std::function<void()>& action) {
    {
        Depth depth(depth_);
        try {
            action();
        } catch (...) {
            failed(&window, std::current_exception());
        }
    }
    refreshAll();
}

void DesktopUi::failed(FormWindow* window, std::exception_ptr error) {
    // A handler of a form shown modally: the display ends and its caller gets the error.
    FormWindow* modal = window ? window : (modalStack_.empty() ? nullptr : modalStack_.back());
    if (modal && modal->loop()) {
        modal->fail(error);
        modal->loop()->quit();
        return;
    }
    Form* form = window ? window->form() : nullptr;
    showMessage(Message{describe(error), Buttons::OK, Icon::Critical, form ? form->caption() : std::string()});
}

void DesktopUi::refreshAll() {
    bool anyOpen = false;
    {
        Depth depth(depth_);
        // By index: a window's refresh may run handlers that open windows.
        for (std::size_t i = 0; i < windows_.size(); ++i) {
            FormWindow& window = *windows_[i];
            if (window.refresh()) {
                anyOpen = anyOpen || window.isVisible();
                continue;
            }
            if (window.isVisible()) window.hide();
            if (window.loop()) window.loop()->quit();
        }
    }
    if (idleLoop_ && !anyOpen) idleLoop_->quit();
}

void DesktopUi::removeClosedWindows() {
    // Only where no window's code is under way: a window is never destroyed under its own feet.
    if (depth_ > 0) return;
    std::erase_if(windows_, [this](const auto& window) {
        return !window->isVisible() && !window->loop() &&
               std::find(modalStack_.begin(), modalStack_.end(), window.get()) == modalStack_.end();
    });
}

void DesktopUi::tick() {
    {
        Depth depth(depth_);
        try {
            fireDueTimers(clock_->now());
        } catch (...) {
            failed(nullptr, std::current_exception());
        }
    }
    refreshAll();
    removeClosedWindows();
}

int DesktopUi::runBox(QDialog& box, const std::string& name, const std::function<void()>& hook) {
    requireWindowThread();
    Depth depth(depth_);
    box.setFont(font_);
    box.setLocale(locale_);
    std::exception_ptr hookFailed;
    QTimer::singleShot(0, &box, [&] {
        try {
            screenshot(box, name);
            if (hook) hook();
        } catch (...) {
            hookFailed = std::current_exception();
            box.reject();
        }
    });
    const int result = box.exec();
    if (hookFailed) std::rethrow_exception(hookFailed);
    return result;
}

Answer DesktopUi::showMessage(const Message& message) {
    auto box = makeMessageBox(message, topWindow(), font_);
    runBox(*box, "MessageBox", messageHook_ ? std::function<void()>([&] { messageHook_(*box, message); }) : nullptr);
    return answerOf(*box, message);
}

std::optional<std::string> DesktopUi::askInput(const InputRequest& request) {
    auto box = makeInputBox(request, topWindow(), font_);
    const bool accepted =
        runBox(*box, "InputBox", inputHook_ ? std::function<void()>([&] { inputHook_(*box, request); }) : nullptr) ==
        QDialog::Accepted;
    if (!accepted) return std::nullopt;
    return box->textValue().toStdString();
}

void DesktopUi::runModal(Form& form) {
    FormWindow& window = present(form, true);
    QEventLoop loop;
    window.setLoop(&loop);
    modalStack_.push_back(&window);
    if (form.isVisible()) loop.exec(QEventLoop::DialogExec);
    modalStack_.pop_back();
    window.setLoop(nullptr);
    window.hide();
    window.detach();  // the caller may destroy the form now
    const auto error = window.takeError();
    removeClosedWindows();
    if (error) std::rethrow_exception(error);
}

void DesktopUi::shown(Form& form) { present(form, false); }

void DesktopUi::doEvents() {
    requireWindowThread();
    // A round trip to the display first: a click the display has already taken (Cancelar while
    // a document ends) is then among the events handled here, not left for the next yield.
    QGuiApplication::sync();
    QCoreApplication::processEvents();
    fireDueTimers(clock_->now());
    refreshAll();
}

void DesktopUi::setBusyPointer(bool busy) {
    requireWindowThread();
    if (busy && !busy_) QApplication::setOverrideCursor(Qt::WaitCursor);
    if (!busy && busy_) QApplication::restoreOverrideCursor();
    busy_ = busy;
}

}  // namespace ui::desktop
