// A network share as one desk meets it, for the tests that run the host driver: loaded into that
// desk's process with LD_PRELOAD, it changes what the file system does for the files of one
// folder (ADDIN_SHARE_FOLDER), and nothing else (the host database keeps its own locks):
//
//   ADDIN_SHARE_FAULT=locks-hidden   every lock is granted and none is seen, as on a share whose
//                                    locks stay on each machine (NFS nolock or local_lock, CIFS
//                                    nobrl): the other desk's locks are not there for this one
//   ADDIN_SHARE_FAULT=locks-refused  every lock fails with ENOLCK, as NFS without its lock service
//   ADDIN_SHARE_FAULT=links-refused  every hard link fails with EPERM, as FAT, exFAT or CIFS
//   ADDIN_SHARE_FAULT=read-fails-once  the first read at byte ADDIN_SHARE_READ_AT of a file of the
//                                    share (or, given ADDIN_SHARE_NUMBER=n instead, its n-th
//                                    positioned read, counted from 1) fails with EIO, once in the
//                                    process, as a share that drops for a moment or a disk that
//                                    fails one read; the same read tried again succeeds
//   ADDIN_SHARE_FAULT=write-fails-once  the ADDIN_SHARE_NUMBER-th positioned write of a file of the
//                                    share fails with EIO, once in the process
//   ADDIN_SHARE_FAILED_MARK=file     made when the read or write above failed: a test that walks
//                                    a call's reads knows when it has passed the last
//   ADDIN_SHARE_FAULT=full           every write to a file fails with ENOSPC, as on a share whose
//                                    disk is full (a database's writes and its journal's included)

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

enum class Fault { None, LocksHidden, LocksRefused, LinksRefused, ReadFailsOnce, WriteFailsOnce, Full };

Fault fault() {
    const char* name = std::getenv("ADDIN_SHARE_FAULT");
    if (!name) return Fault::None;
    if (std::strcmp(name, "locks-hidden") == 0) return Fault::LocksHidden;
    if (std::strcmp(name, "locks-refused") == 0) return Fault::LocksRefused;
    if (std::strcmp(name, "links-refused") == 0) return Fault::LinksRefused;
    if (std::strcmp(name, "read-fails-once") == 0) return Fault::ReadFailsOnce;
    if (std::strcmp(name, "write-fails-once") == 0) return Fault::WriteFailsOnce;
    if (std::strcmp(name, "full") == 0) return Fault::Full;
    return Fault::None;
}

bool inShare(const char* path) {
    const char* folder = std::getenv("ADDIN_SHARE_FOLDER");
    if (!folder || !*folder || !path) return false;
    const std::size_t length = std::strlen(folder);
    if (std::strncmp(path, folder, length) != 0) return false;
    return path[length] == '/' || path[length] == '\0' || folder[length - 1] == '/';
}

bool fdInShare(int fd) {
    char link[64], path[PATH_MAX + 1];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = ::readlink(link, path, PATH_MAX);
    if (n <= 0) return false;
    path[n] = '\0';
    return inShare(path);
}

bool isLockCommand(int cmd) {
    return cmd == F_GETLK || cmd == F_SETLK || cmd == F_SETLKW || cmd == F_OFD_GETLK || cmd == F_OFD_SETLK ||
           cmd == F_OFD_SETLKW;
}

template <typename F>
F next(const char* name) {
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

using Fcntl = int (*)(int, int, ...);

// A lock command of a file of the share, as the share answers it; -2 for one it passes on.
int shareLock(int fd, int cmd, void* argument) {
    if (!isLockCommand(cmd) || !fdInShare(fd)) return -2;
    switch (fault()) {
    case Fault::LocksHidden:
        if (cmd == F_GETLK || cmd == F_OFD_GETLK) static_cast<struct flock*>(argument)->l_type = F_UNLCK;
        return 0;
    case Fault::LocksRefused: errno = ENOLCK; return -1;
    default: return -2;
    }
}

int forward(const char* name, int fd, int cmd, va_list list) {
    void* argument = va_arg(list, void*);
    const int answered = shareLock(fd, cmd, argument);
    if (answered != -2) return answered;
    static Fcntl real = next<Fcntl>(name);
    return real(fd, cmd, argument);
}

// The fault's own failure, once in the process: the mark made, EIO.
bool failOnce() {
    static bool failed = false;
    if (failed) return false;
    failed = true;
    if (const char* mark = std::getenv("ADDIN_SHARE_FAILED_MARK"); mark && *mark) {
        static auto realOpen = next<int (*)(const char*, int, ...)>("open");
        const int made = realOpen(mark, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (made >= 0) ::close(made);
    }
    errno = EIO;
    return true;
}

// Whether this positioned read or write of a file of the share (`fault`) is the one that fails.
bool failsThisCall(Fault kind, int fd, long long offset) {
    static long long calls = 0;
    if (fault() != kind || !fdInShare(fd)) return false;
    if (const char* number = std::getenv("ADDIN_SHARE_NUMBER"))
        return ++calls == std::strtoll(number, nullptr, 10) && failOnce();
    const char* at = std::getenv("ADDIN_SHARE_READ_AT");
    return kind == Fault::ReadFailsOnce && at && std::strtoll(at, nullptr, 10) == offset && failOnce();
}

// A positioned read as the share answers it, else as `real` does.
template <typename Offset>
ssize_t shareRead(ssize_t (*real)(int, void*, size_t, Offset), int fd, void* buffer, size_t count, Offset offset) {
    if (failsThisCall(Fault::ReadFailsOnce, fd, offset)) return -1;
    return real(fd, buffer, count, offset);
}

// The same for a positioned write.
template <typename Offset>
ssize_t shareWrite(ssize_t (*real)(int, const void*, size_t, Offset), int fd, const void* data, size_t size,
                   Offset offset) {
    if (failsThisCall(Fault::WriteFailsOnce, fd, offset)) return -1;
    return real(fd, data, size, offset);
}

// A write to a file of a full share: it finds no room.
bool noRoom(int fd) {
    if (fault() != Fault::Full || !fdInShare(fd)) return false;
    errno = ENOSPC;
    return true;
}

}  // namespace

extern "C" {

ssize_t pread(int fd, void* buffer, size_t count, off_t offset) {
    static auto real = next<ssize_t (*)(int, void*, size_t, off_t)>("pread");
    return shareRead(real, fd, buffer, count, offset);
}

ssize_t pread64(int fd, void* buffer, size_t count, off64_t offset) {
    static auto real = next<ssize_t (*)(int, void*, size_t, off64_t)>("pread64");
    return shareRead(real, fd, buffer, count, offset);
}

ssize_t write(int fd, const void* data, size_t size) {
    if (noRoom(fd)) return -1;
    static auto real = next<ssize_t (*)(int, const void*, size_t)>("write");
    return real(fd, data, size);
}

ssize_t pwrite(int fd, const void* data, size_t size, off_t offset) {
    if (noRoom(fd)) return -1;
    static auto real = next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
    return shareWrite(real, fd, data, size, offset);
}

ssize_t pwrite64(int fd, const void* data, size_t size, off64_t offset) {
    if (noRoom(fd)) return -1;
    static auto real = next<ssize_t (*)(int, const void*, size_t, off64_t)>("pwrite64");
    return shareWrite(real, fd, data, size, offset);
}

int fcntl(int fd, int cmd, ...) {
    va_list list;
    va_start(list, cmd);
    const int result = forward("fcntl", fd, cmd, list);
    va_end(list);
    return result;
}

int fcntl64(int fd, int cmd, ...) {
    va_list list;
    va_start(list, cmd);
    const int result = forward("fcntl64", fd, cmd, list);
    va_end(list);
    return result;
}

int flock(int fd, int operation) {
    if (fdInShare(fd)) {
        if (fault() == Fault::LocksHidden) return 0;
        if (fault() == Fault::LocksRefused) {
            errno = ENOLCK;
            return -1;
        }
    }
    static auto real = next<int (*)(int, int)>("flock");
    return real(fd, operation);
}

int link(const char* from, const char* to) {
    if (fault() == Fault::LinksRefused && inShare(to)) {
        errno = EPERM;
        return -1;
    }
    static auto real = next<int (*)(const char*, const char*)>("link");
    return real(from, to);
}

int linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags) {
    if (fault() == Fault::LinksRefused && inShare(to)) {
        errno = EPERM;
        return -1;
    }
    static auto real = next<int (*)(int, const char*, int, const char*, int)>("linkat");
    return real(fromFolder, from, toFolder, to, flags);
}

}  // extern "C"
