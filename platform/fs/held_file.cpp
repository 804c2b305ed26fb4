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

enum class Lock { Taken, HeldElsewhere, Refused };

// What a file system answers when it keeps no locks (a share without its lock service).
bool locksRefused(int error) {
    return error == ENOLCK || error == EOPNOTSUPP || error == ENOTSUP || error == EINVAL || error == ENOSYS;
}

// What a file system answers when it makes no hard links (FAT, exFAT, many shares).
bool linksRefused(int error) {
    return error == EPERM || error == EOPNOTSUPP || error == ENOTSUP || error == ENOSYS || error == EXDEV;
}

// The lock of the open file, without waiting.
Lock lock(int fd, const stdfs::path& file) {
    struct flock range = wholeFile(F_WRLCK);
    while (::fcntl(fd, F_OFD_SETLK, &range) != 0) {
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EACCES) return Lock::HeldElsewhere;
        if (locksRefused(errno)) return Lock::Refused;
        detail::raiseFileError(errno, file);
    }
    return Lock::Taken;
}

// Whether the open file is still the one under the name.
bool stillNamed(int fd, const stdfs::path& file) {
    struct stat open {}, named {};
    return ::fstat(fd, &open) == 0 && ::stat(file.c_str(), &named) == 0 && open.st_dev == named.st_dev &&
           open.st_ino == named.st_ino;
}

// A held temporary with the bytes, flushed; raises what kept it from being written. The
// temporary is made private to its owner (temporaries.h); whether it got a lock, in the result.
bool fill(detail::Temporary& temporary, const stdfs::path& file, std::string_view bytes) {
    const Lock locked = lock(temporary.fd(), file);
    if (!detail::writeAll(temporary.fd(), bytes) || ::fsync(temporary.fd()) != 0) detail::raiseFileError(errno, file);
    return locked == Lock::Taken;
}

// The file made empty under its name, by an exclusive create, on a file system that makes no hard
// links: whole under its name from the start. -1 when another made it meanwhile.
int madeWithoutLink(const stdfs::path& file) {
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, OwnerOnly);
    if (fd < 0 && errno != EEXIST) detail::raiseFileError(errno, file);
    if (fd >= 0) detail::flushFolder(file);
    return fd;
}

// The lock of a file just opened; the descriptor is closed when that raises.
Lock lockOpened(int fd, const stdfs::path& file) {
    try {
        return lock(fd, file);
    } catch (...) {
        ::close(fd);
        throw;
    }
}

}  // namespace

std::pair<HeldFile::Found, std::optional<HeldFile>> HeldFile::hold(const stdfs::path& file, std::string_view bytes) {
    for (int round = 0; round < Rounds; ++round) {
        const int fd = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0) {
            if (errno != ENOENT) detail::raiseFileError(errno, file);
            detail::Temporary temporary(file, OwnerOnly, O_RDWR);
            const bool locked = fill(temporary, file, bytes);
            if (temporary.linkTo(file)) {
                detail::flushFolder(file);
                return {Found::Made, HeldFile(file, temporary.keep(), locked)};
            }
            if (errno == EEXIST) continue;  // another made it meanwhile
            if (!linksRefused(errno)) detail::raiseFileError(errno, file);
            const int made = madeWithoutLink(file);
            if (made < 0) continue;  // another made it meanwhile
            const Lock madeLock = lockOpened(made, file);
            if (madeLock == Lock::HeldElsewhere) {
                ::close(made);  // another took the empty file first: it is that one's
                return {Found::HeldElsewhere, std::nullopt};
            }
            HeldFile held(file, made, madeLock == Lock::Taken);
            if (!bytes.empty()) held.replace(bytes);
            return {Found::Made, std::move(held)};
        }
        const Lock taken = lockOpened(fd, file);
        if (taken == Lock::HeldElsewhere) {
            ::close(fd);
            return {Found::HeldElsewhere, std::nullopt};
        }
        if (stillNamed(fd, file)) return {Found::TakenOver, HeldFile(file, fd, taken == Lock::Taken)};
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

HeldFile::HeldFile(HeldFile&& other) noexcept : file_(std::move(other.file_)), fd_(other.fd_), locked_(other.locked_) {
    other.fd_ = -1;
}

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
    locked_ = fill(temporary, file_, bytes);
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
