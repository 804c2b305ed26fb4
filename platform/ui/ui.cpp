#include "platform/ui/ui.h"

#include <iostream>
#include <mutex>
#include <thread>

#include "platform/ui/scripted_ui.h"

namespace ui {

Clock::~Clock() = default;
Ui::~Ui() = default;

Millis SteadyClock::now() {
    return std::chrono::duration_cast<Millis>(std::chrono::steady_clock::now().time_since_epoch());
}

void SteadyClock::waitUntil(Millis time) {
    Millis left = time - now();
    if (left > Millis(0)) std::this_thread::sleep_for(left);
}

void ManualClock::waitUntil(Millis time) {
    long long target = time.count();
    long long seen = now_.load();
    while (seen < target && !now_.compare_exchange_weak(seen, target)) {
    }
}

namespace {

std::mutex processMutex;
std::shared_ptr<Ui> processUi;
thread_local std::shared_ptr<Ui> threadUi;

}  // namespace

void install(std::shared_ptr<Ui> ui) {
    std::lock_guard lock(processMutex);
    processUi = std::move(ui);
}

void installForThread(std::shared_ptr<Ui> ui) { threadUi = std::move(ui); }

std::shared_ptr<Ui> installedForThread() { return threadUi; }

std::shared_ptr<Ui> current() {
    if (threadUi) return threadUi;
    std::lock_guard lock(processMutex);
    // Nobody installed a presenter: nothing may vanish unseen, so every box goes to stderr.
    if (!processUi) processUi = std::make_shared<ScriptedUi>(&std::cerr);
    return processUi;
}

void doEvents() { current()->doEvents(); }
void setBusyPointer(bool busy) { current()->setBusyPointer(busy); }
bool busyPointer() { return current()->busyPointer(); }

}  // namespace ui
