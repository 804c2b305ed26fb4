#pragma once
// A file that one process holds while it works on what the file stands for, so that other
// processes on the same folder (other desks of one host) never replace it and can tell a file in
// use from one left by a process that ended. The hold is a lock of the open file (an open file
// description lock), which the system lets go when the process ends, however it ends.
//
// The file is made whole before it takes its name (as writeFile writes), private to its owner
// (mode 0600), and its name is taken only where no file has it; what replaces its content is
// written the same way, held before it takes the name. A file found with no holder is taken over
// as it stands.
//
// A folder on a file system that lacks what this needs still works, with less: where hard links
// are refused (FAT, exFAT, many network shares) the name is taken by an exclusive create of the
// empty file, the content then put in by temporary and rename; where locks are refused (a
// network share without its lock service) the file is held without a lock (locked() is false),
// and where a share grants locks only on each machine no lock tells anything beyond this one.
// So the hold alone proves nothing across machines: a caller that must keep other machines out
// keeps its claim where they all meet as well.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace fs {

class HeldFile {
public:
    enum class Found {
        Made,          // there was none: it is made with the bytes given
        TakenOver,     // it was there with no holder: it is held as it stands
        HeldElsewhere  // another holder has it: nothing was touched
    };

    // The file held: made with `bytes` where there is none, taken over where no one holds it.
    // Raises the runtime's file errors (file_io.h) when it cannot be made or opened.
    static std::pair<Found, std::optional<HeldFile>> hold(const std::filesystem::path& file, std::string_view bytes);
    // Whether another holder has the file now (a file that is not there has none).
    static bool heldElsewhere(const std::filesystem::path& file);

    HeldFile(HeldFile&& other) noexcept;
    HeldFile& operator=(HeldFile&&) = delete;
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;
    // Lets go of the file, which stays as it is.
    ~HeldFile();

    const std::filesystem::path& file() const { return file_; }
    // Whether the file system gave the hold a lock (see above).
    bool locked() const { return locked_; }
    std::string read() const;
    // The content replaced whole or not at all; the file stays held throughout.
    void replace(std::string_view bytes);
    // The file goes; the hold ends.
    void remove();

private:
    HeldFile(std::filesystem::path file, int fd, bool locked) : file_(std::move(file)), fd_(fd), locked_(locked) {}
    std::filesystem::path file_;
    int fd_ = -1;
    bool locked_ = true;
};

}  // namespace fs
