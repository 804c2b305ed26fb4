#include "platform/fs/held_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/fs/file_error.h"
#include "platform/fs/write_steps.h"

namespace fs {

namespace {

namespace stdfs = std::filesystem;

constexpr mode_t OwnerOnly = 0600;
// Rounds of a file that another process makes, replaces or removes while this one looks at it.
constexpr int Rounds = 50;

struct flock wholeFile(short type) {
    struct flock range {};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    range.l_start = 0;
    range.l_len = 0;
    return range;
}

// The lock of the open file, without waiting: false when another holder has it.
bool lock(int fd, const stdfs::path& file) {
    struct flock range = wholeFile(F_WRLCK);
    while (::fcntl(fd, F_OFD_SETLK, &range) != 0) {
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EACCES) return false;
        detail::raiseFileError(errno, file);
    }
    return true;
}

// Whether the open file is still the one under the name.
bool stillNamed(int fd, const stdfs::path& file) {
    struct stat open {}, named {};
    return ::fstat(fd, &open) == 0 && ::stat(file.c_str(), &named) == 0 && open.st_dev == named.st_dev &&
           open.st_ino == named.st_ino;
}

// A held temporary with the bytes, flushed; raises what kept it from being written.
void fill(detail::Temporary& temporary, const stdfs::path& file, std::string_view bytes) {
    if (::fchmod(temporary.fd(), OwnerOnly) != 0 || !lock(temporary.fd(), file) ||
        !detail::writeAll(temporary.fd(), bytes) || ::fsync(temporary.fd()) != 0)
        detail::raiseFileError(errno, file);
}

}  // namespace

std::pair<HeldFile::Found, std::optional<HeldFile>> HeldFile::hold(const stdfs::path& file, std::string_view bytes) {
    for (int round = 0; round < Rounds; ++round) {
        const int fd = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0) {
            if (errno != ENOENT) detail::raiseFileError(errno, file);
            detail::Temporary temporary(file, OwnerOnly, O_RDWR);
            fill(temporary, file, bytes);
            if (temporary.linkTo(file)) {
                detail::flushFolder(file);
                return {Found::Made, HeldFile(file, temporary.keep())};
            }
            if (errno != EEXIST) detail::raiseFileError(errno, file);
            continue;  // another made it meanwhile
        }
        bool taken = false;
        try {
            taken = lock(fd, file);
        } catch (...) {
            ::close(fd);
            throw;
        }
        if (!taken) {
            ::close(fd);
            return {Found::HeldElsewhere, std::nullopt};
        }
        if (stillNamed(fd, file)) return {Found::TakenOver, HeldFile(file, fd)};
        ::close(fd);  // replaced or removed by its holder before the lock: look again
    }
    return {Found::HeldElsewhere, std::nullopt};
}

bool HeldFile::heldElsewhere(const stdfs::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct flock range = wholeFile(F_WRLCK);
    const bool held = ::fcntl(fd, F_OFD_GETLK, &range) == 0 && range.l_type != F_UNLCK;
    ::close(fd);
    return held;
}

HeldFile::HeldFile(HeldFile&& other) noexcept : file_(std::move(other.file_)), fd_(other.fd_) { other.fd_ = -1; }

HeldFile::~HeldFile() {
    if (fd_ >= 0) ::close(fd_);
}

std::string HeldFile::read() const {
    std::string text;
    char buffer[65536];
    for (off_t at = 0;;) {
        const ssize_t n = ::pread(fd_, buffer, sizeof buffer, at);
        if (n < 0) {
            if (errno == EINTR) continue;
            detail::raiseFileError(errno, file_);
        }
        if (n == 0) return text;
        text.append(buffer, static_cast<std::size_t>(n));
        at += n;
    }
}

void HeldFile::replace(std::string_view bytes) {
    detail::Temporary temporary(file_, OwnerOnly, O_RDWR);
    fill(temporary, file_, bytes);
    if (!temporary.renameTo(file_)) detail::raiseFileError(errno, file_);
    ::close(fd_);
    fd_ = temporary.keep();
    detail::flushFolder(file_);
}

void HeldFile::remove() {
    if (::unlink(file_.c_str()) != 0 && errno != ENOENT) detail::raiseFileError(errno, file_);
    ::close(fd_);
    fd_ = -1;
}

}  // namespace fs
