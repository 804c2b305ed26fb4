#include "platform/fs/file_io.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/automation/error.h"
#include "platform/runtime/codepage.h"

namespace fs {
namespace {

// Closes the descriptor on every road out.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    // Closing may report a write that failed late; the caller must hear of it.
    int release() {
        int result = ::close(fd_);
        fd_ = -1;
        return result;
    }

private:
    int fd_;
};

[[noreturn]] void raiseFor(int error, const std::filesystem::path& file) {
    const std::string where = " (" + file.string() + ")";
    switch (error) {
    case ENOENT: {
        std::error_code ec;
        auto folder = file.parent_path();
        if (!folder.empty() && !std::filesystem::is_directory(folder, ec))
            automation::raise(errors::PathNotFound, "Path not found" + where);
        automation::raise(errors::FileNotFound, "File not found" + where);
    }
    case ENOTDIR:
        automation::raise(errors::PathNotFound, "Path not found" + where);
    case EACCES:
    case EPERM:
    case EROFS:
        automation::raise(errors::PermissionDenied, "Permission denied" + where);
    default:
        automation::raise(errors::PathFileAccessError, "Path/File access error" + where);
    }
}

}  // namespace

std::string readFile(const std::filesystem::path& file) {
    Descriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) raiseFor(errno, file);
    std::string content;
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            raiseFor(errno, file);
        }
        content.append(buffer, static_cast<std::size_t>(n));
    }
    return content;
}

automation::Bytes readBytes(const std::filesystem::path& file) {
    std::string content = readFile(file);
    return automation::Bytes(content.begin(), content.end());
}

void writeFile(const std::filesystem::path& file, std::string_view bytes) {
    Descriptor fd(::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (fd.get() < 0) raiseFor(errno, file);
    while (!bytes.empty()) {
        ssize_t n = ::write(fd.get(), bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            raiseFor(errno, file);
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    if (fd.release() != 0) raiseFor(errno, file);
}

void writeBytes(const std::filesystem::path& file, const automation::Bytes& bytes) {
    writeFile(file, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::string readCp1252(const std::filesystem::path& file) { return runtime::cp1252ToUtf8(readFile(file)); }

void writeCp1252(const std::filesystem::path& file, std::string_view utf8) {
    writeFile(file, runtime::utf8ToCp1252(utf8));
}

}  // namespace fs
