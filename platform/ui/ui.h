#pragma once
// The presenter behind every box and form. The host (or a test) installs one implementation for
// the process or for one thread; components reach it through the free functions of this header,
// message_box.h and ui::Form, never directly.

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/message_box.h"

namespace ui {

class Form;

using Millis = std::chrono::milliseconds;

// Time as the forms' timers see it.
class Clock {
public:
    virtual ~Clock();
    virtual Millis now() = 0;
    // Returns once now() has reached the time: a real clock sleeps, a manual one jumps there.
    virtual void waitUntil(Millis time) = 0;
};

class SteadyClock final : public Clock {
public:
    Millis now() override;
    void waitUntil(Millis time) override;
};

// Moves only when told to, so that tests and unattended runs never wait for a timer.
class ManualClock final : public Clock {
public:
    Millis now() override { return Millis(now_.load()); }
    void waitUntil(Millis time) override;
    void advance(Millis by) { now_ += by.count(); }

private:
    std::atomic<long long> now_{0};
};

class Ui {
public:
    virtual ~Ui();
    virtual Answer showMessage(const Message& message) = 0;
    virtual std::optional<std::string> askInput(const InputRequest& request) = 0;
    // Presents a form shown modally; returns once the form is hidden or unloaded.
    virtual void runModal(Form& form) = 0;
    // A form shown without a modal loop: it stays open after the showing call returns.
    virtual void shown(Form& form) {}
    // Yields to the message loop: runs what is pending and the due timers of this thread's forms.
    virtual void doEvents() = 0;
    virtual void setBusyPointer(bool busy) = 0;
    virtual bool busyPointer() const = 0;
    virtual Clock& clock() = 0;
};

// The implementation for the whole process.
void install(std::shared_ptr<Ui> ui);
// The implementation for the calling thread only; nullptr returns the thread to the process's.
void installForThread(std::shared_ptr<Ui> ui);
// What installForThread last gave for the calling thread (nullptr: the process's is used).
std::shared_ptr<Ui> installedForThread();
// The thread's implementation, else the process's; with none installed, an unattended one that
// prints every box to standard error and gives the unattended answers.
std::shared_ptr<Ui> current();

void doEvents();
void setBusyPointer(bool busy);
bool busyPointer();

}  // namespace ui
