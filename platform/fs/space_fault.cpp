#include "platform/fs/space_fault.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <optional>
#include <string>

#include "platform/fs/environment.h"

namespace fs::detail {

ssize_t writeSome(int fd, const void* data, std::size_t size) {
    const std::optional<std::string> setting = environmentValue(SpaceLeftVariable);
    if (!setting) return ::write(fd, data, size);

    std::size_t limit = 0;
    std::from_chars(setting->data(), setting->data() + setting->size(), limit);
    const off_t offset = ::lseek(fd, 0, SEEK_CUR);
    const std::size_t used = offset > 0 ? static_cast<std::size_t>(offset) : 0;
    if (used >= limit) {
        errno = ENOSPC;
        return -1;
    }
    return ::write(fd, data, std::min(size, limit - used));
}

}  // namespace fs::detail
