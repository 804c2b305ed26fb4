#include "platform/fs/file_io.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/fs/descriptor.h"
#include "platform/fs/file_error.h"
#include "platform/runtime/codepage.h"

namespace fs {

std::string readFile(const std::filesystem::path& file) {
    detail::Descriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) detail::raiseFileError(errno, file);
    std::string content;
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            detail::raiseFileError(errno, file);
        }
        content.append(buffer, static_cast<std::size_t>(n));
    }
    return content;
}

automation::Bytes readBytes(const std::filesystem::path& file) {
    std::string content = readFile(file);
    return automation::Bytes(content.begin(), content.end());
}

void writeBytes(const std::filesystem::path& file, const automation::Bytes& bytes) {
    writeFile(file, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::string readCp1252(const std::filesystem::path& file) { return runtime::cp1252ToUtf8(readFile(file)); }

void writeCp1252(const std::filesystem::path& file, std::string_view utf8) {
    writeFile(file, runtime::utf8ToCp1252(utf8));
}

}  // namespace fs
