#pragma once
// A test that shows real windows: the desktop presenter on the tests' virtual display, installed
// on the test's thread with a manual clock, and what a test needs to look at its windows.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/desktop/desktop_ui.h"
#include "platform/ui/desktop/form_window.h"
#include "platform/ui/form.h"
#include "tests/platform/ui/desktop/x_display.h"

namespace desktop_test {

class DesktopPresenter {
public:
    // Installs the presenter on the thread (the display must be there).
    void install() {
        desktop = std::make_shared<ui::desktop::DesktopUi>(clock);
        ui::installForThread(desktop);
    }
    void uninstall() {
        for (auto& form : ui::openForms()) form->unload();
        ui::installForThread(nullptr);
        desktop.reset();
    }

    // Runs `steps` each time a form's window has appeared.
    void whenShown(std::function<void(ui::Form&, ui::desktop::FormWindow&)> steps) {
        desktop->onWindowShown(std::move(steps));
    }

    // Lets the event loop run until `done` holds; false after five seconds without.
    static bool until(const std::function<bool()>& done) {
        QElapsedTimer timer;
        timer.start();
        while (!done()) {
            if (timer.elapsed() > 5000) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return true;
    }

    // Lets the event loop run for a while.
    static void runFor(int milliseconds) {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < milliseconds) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }

    template <class W>
    static W* widget(const ui::desktop::FormWindow& window, const char* control) {
        auto* found = qobject_cast<W*>(window.widget(control));
        EXPECT_NE(found, nullptr) << control;
        return found;
    }

    // Every text the window shows: its labels, buttons, check boxes, fields and headers.
    static std::vector<std::string> textsOf(const QWidget& window);

    // What OCR reads in a picture, enlarged as a screen at 200 % and at 300 % would show it.
    static std::string read(const std::filesystem::path& picture);

    // From now on the boxes nobody expects are answered with their default button and their
    // texts kept in `boxes`, so that a test sees them instead of waiting for a person.
    void answerBoxes();

    // A window of the components, opened as its caller opens it.
    struct WindowCase {
        std::function<std::shared_ptr<ui::Form>()> make;  // the form as its caller fills it
        bool modal;
        std::string caption;
        std::vector<std::string> texts;  // among what the window shows
    };
    // Shows the form and checks its window: its caption, the texts, no control's name, nothing
    // cut off by the window's edge; then closes it.
    void checkWindow(const WindowCase& c);

    std::shared_ptr<ui::ManualClock> clock = std::make_shared<ui::ManualClock>();
    std::shared_ptr<ui::desktop::DesktopUi> desktop;
    std::vector<std::string> boxes;
};

// The fixture of a test that needs nothing else.
class DesktopTest : public ::testing::Test, public DesktopPresenter {
protected:
    void SetUp() override {
        ADDIN_REQUIRE_X_DISPLAY();
        install();
    }
    void TearDown() override { uninstall(); }
};

}  // namespace desktop_test
