#pragma once
// The steps of writing a file whole (file_write.cpp), shared by what writes files that way: the
// bytes into a hidden temporary of the same folder (temporaries.h), flushed, then renamed over
// the file.

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string_view>

#include "platform/fs/file_error.h"
#include "platform/fs/temporaries.h"

namespace fs::detail {

// False with errno set when a write fails.
bool writeAll(int fd, std::string_view bytes);

// The folder of the file flushed, so that a rename in it is on disk; a file system that cannot
// flush a folder has the file whole under its name all the same.
void flushFolder(const std::filesystem::path& file);

// The temporary file, removed unless it took the file's name.
class Temporary {
public:
    // `flags` open it for writing (O_RDWR where it is to be locked).
    Temporary(const std::filesystem::path& file, mode_t mode, int flags = O_WRONLY) {
        do {
            path_ = temporaryName(file);
            fd_ = ::open(path_.c_str(), flags | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        } while (fd_ < 0 && errno == EEXIST);
        if (fd_ < 0) detail::raiseFileError(errno, file);
    }
    ~Temporary() {
        if (fd_ >= 0) ::close(fd_);
        if (!renamed_) ::unlink(path_.c_str());
    }
    Temporary(const Temporary&) = delete;
    Temporary& operator=(const Temporary&) = delete;

    int fd() const { return fd_; }
    // Closes the temporary; false with errno set when the close reports a failed write.
    bool close() {
        const int result = ::close(fd_);
        fd_ = -1;
        return result == 0;
    }
    // The descriptor, kept open by the caller past the temporary (whose name goes all the same
    // unless it was renamed).
    int keep() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    // The temporary under the file's name too, only where no file has that name: false with errno
    // EEXIST when one does. The temporary's own name goes with the temporary.
    bool linkTo(const std::filesystem::path& file) { return ::link(path_.c_str(), file.c_str()) == 0; }
    bool renameTo(const std::filesystem::path& file) {
        renamed_ = ::rename(path_.c_str(), file.c_str()) == 0;
        return renamed_;
    }

private:
    std::filesystem::path path_;
    int fd_ = -1;
    bool renamed_ = false;
};

}  // namespace fs::detail
