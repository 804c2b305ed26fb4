#include "cfdi/pac/fault_point.h"

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "core/fault_point.h"

namespace cfdi::pac {

namespace {

void pauseUntilRemoved(const std::filesystem::path& signal) {
    std::ofstream(signal) << ::getpid() << '\n';
    const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    std::error_code ec;
    while (std::filesystem::exists(signal, ec) && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

}  // namespace

void faultPoint(std::string_view name) {
    if (!core::faultPointChosen(name)) return;
    if (const char* pause = std::getenv("ADDIN_FAULT_PAUSE"); pause && *pause) {
        static bool paused = false;
        if (!paused) pauseUntilRemoved(pause);
        paused = true;
        return;
    }
    ::kill(::getpid(), SIGKILL);
    std::_Exit(137);
}

}  // namespace cfdi::pac
