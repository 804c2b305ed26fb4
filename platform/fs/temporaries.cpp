#include "platform/fs/temporaries.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <string>
#include <system_error>

namespace fs {

namespace stdfs = std::filesystem;

namespace {

constexpr std::string_view Suffix = ".tmp";

bool allDigits(std::string_view text) {
    if (text.empty()) return false;
    for (const char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

// Whether a process of that id runs on this machine (one of another user included).
bool running(pid_t pid) {
    if (pid == ::getpid()) return true;
    return ::kill(pid, 0) == 0 || errno != ESRCH;
}

}  // namespace

stdfs::path temporaryName(const stdfs::path& file) {
    static std::atomic<unsigned long> counter{0};
    // A very long name is cut so that the temporary's still fits.
    const std::string name = file.filename().string().substr(0, 200);
    return file.parent_path() / ("." + name + "." + std::to_string(::getpid()) + "-" + std::to_string(++counter) +
                                 std::string(Suffix));
}

std::optional<pid_t> temporaryWriter(std::string_view fileName) {
    if (fileName.size() <= Suffix.size() || fileName.front() != '.' ||
        fileName.substr(fileName.size() - Suffix.size()) != Suffix)
        return std::nullopt;
    const std::string_view stem = fileName.substr(0, fileName.size() - Suffix.size());
    const std::size_t dot = stem.rfind('.');
    // The hidden dot and at least one character of the file's name come before it.
    if (dot == std::string_view::npos || dot < 2) return std::nullopt;
    const std::string_view tag = stem.substr(dot + 1);
    const std::size_t dash = tag.find('-');
    if (dash == std::string_view::npos || !allDigits(tag.substr(0, dash)) || !allDigits(tag.substr(dash + 1)))
        return std::nullopt;
    pid_t pid = 0;
    const auto [end, ec] = std::from_chars(tag.data(), tag.data() + dash, pid);
    if (ec != std::errc() || end != tag.data() + dash || pid <= 0) return std::nullopt;
    return pid;
}

std::size_t removeLeftTemporaries(const stdfs::path& folder, std::chrono::seconds idle) {
    std::size_t removed = 0;
    std::error_code ec;
    stdfs::directory_iterator it(folder, ec);
    if (ec) return 0;
    const auto now = stdfs::file_time_type::clock::now();
    for (; it != stdfs::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        const stdfs::directory_entry& entry = *it;
        const auto writer = temporaryWriter(entry.path().filename().string());
        if (!writer || running(*writer)) continue;
        std::error_code status;
        if (!entry.is_regular_file(status) || status) continue;
        const auto written = stdfs::last_write_time(entry.path(), status);
        if (status || now - written < idle) continue;
        if (stdfs::remove(entry.path(), status) && !status) ++removed;
    }
    return removed;
}

}  // namespace fs
