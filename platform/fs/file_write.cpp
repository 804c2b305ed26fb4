// Writing a file whole or not at all. The bytes go to a temporary file in the file's own folder
// (so that the last step is a rename within one file system), are flushed to disk, and only
// then does the temporary take the file's name. Until that rename the old file is untouched; a
// failure on the way (a full disk above all) removes the temporary and leaves the old file as it
// was, or no file where there was none.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/fs/descriptor.h"
#include "platform/fs/file_error.h"
#include "platform/fs/file_io.h"
#include "platform/fs/space_fault.h"
#include "platform/fs/write_steps.h"

namespace fs {

namespace stdfs = std::filesystem;

namespace detail {

// False with errno set when a write fails.
bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = detail::writeSome(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// The rename is on disk once the folder is. A file system that cannot flush a folder still has
// the new file whole under its name, so a failure here is no failure of the write.
void flushFolder(const stdfs::path& file) {
    const stdfs::path folder = file.parent_path().empty() ? stdfs::path(".") : file.parent_path();
    detail::Descriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() >= 0) ::fsync(fd.get());
}

}  // namespace detail

namespace {

using detail::flushFolder;
using detail::Temporary;
using detail::writeAll;

// A device or a pipe (a printer port, say) takes the bytes as they come: it has no old content
// to keep and cannot be renamed over.
void writeInPlace(const stdfs::path& file, std::string_view bytes) {
    detail::Descriptor fd(::open(file.c_str(), O_WRONLY | O_CLOEXEC));
    if (fd.get() < 0 || !writeAll(fd.get(), bytes) || fd.release() != 0) detail::raiseFileError(errno, file);
}

// Where a symbolic link stands, the file it names is written, as writing through it would.
stdfs::path followedLink(const stdfs::path& file) {
    std::error_code ec;
    if (!stdfs::is_symlink(file, ec)) return file;
    stdfs::path target = stdfs::weakly_canonical(file, ec);
    return ec ? file : target;
}

constexpr mode_t SharedMode = 0666;  // as the umask allows
constexpr mode_t OwnerOnly = 0600;

// `privateMode`: the file is its owner's alone, whatever permissions a replaced file had.
void writeWhole(const std::filesystem::path& given, std::string_view bytes, bool privateMode) {
    const stdfs::path file = followedLink(given);
    struct stat old {};
    const bool exists = ::stat(file.c_str(), &old) == 0;
    if (exists && S_ISDIR(old.st_mode)) detail::raiseFileError(EISDIR, given);
    if (exists && !S_ISREG(old.st_mode)) return writeInPlace(file, bytes);
    // A file the user may not write stays as it is, although its folder would take a new one.
    if (exists && ::access(file.c_str(), W_OK) != 0) detail::raiseFileError(errno, given);

    Temporary temporary(file, privateMode ? OwnerOnly : SharedMode);
    // A replaced file keeps its permissions (a private one gets the owner's alone); they are set
    // before any byte of the content lands.
    const bool modeSet = privateMode ? ::fchmod(temporary.fd(), OwnerOnly) == 0
                                     : !exists || ::fchmod(temporary.fd(), old.st_mode & 07777) == 0;
    const bool written = modeSet &&
                         writeAll(temporary.fd(), bytes) && ::fsync(temporary.fd()) == 0 && temporary.close() &&
                         temporary.renameTo(file);
    if (!written) detail::raiseFileError(errno, given);
    flushFolder(file);
}

}  // namespace

void writeFile(const std::filesystem::path& file, std::string_view bytes) { writeWhole(file, bytes, false); }

void writePrivateFile(const std::filesystem::path& file, std::string_view bytes) { writeWhole(file, bytes, true); }

void appendFile(const std::filesystem::path& file, std::string_view bytes) {
    std::error_code ec;
    if (!stdfs::is_regular_file(file, ec)) return writeFile(file, bytes);
    writeFile(file, readFile(file) + std::string(bytes));
}

}  // namespace fs
