#include "platform/mail/eml_display.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/fs/file_io.h"
#include "platform/mail/errors.h"
#include "platform/mail/mime.h"
#include "platform/shell/shell.h"

namespace mail {
namespace {

// The folder, as the subject of a draft that could not be written there (clerk_words.h).
std::string folderSubject(const std::filesystem::path& folder) { return folder.string(); }

[[noreturn]] void displayFailed(const std::string& description, std::string subject = {}) {
    automation::raiseAbout(errors::DisplayFailed, description, std::move(subject));
}

}  // namespace

std::filesystem::path displayAsEml(const Message& message, const std::filesystem::path& folder,
                                   const std::string& from) {
    const std::string text = composeMime(message, {message.from.empty() ? from : message.from, true});

    std::error_code ec;
    const bool created = std::filesystem::create_directories(folder, ec);
    if (ec)
        displayFailed("The folder for mail drafts '" + folder.string() + "' cannot be created: " + ec.message(),
                      folderSubject(folder));
    // Drafts hold the mail's contents: a folder made here is the user's alone. A folder that
    // was there already keeps its permissions; the drafts themselves are created 0600.
    if (created) std::filesystem::permissions(folder, std::filesystem::perms::owner_all, ec);

    // The name is taken with the draft's permissions (0600, the user's alone), and the draft
    // then written whole into it, keeping them.
    std::string name = (folder / "mail-XXXXXX.eml").string();
    const int fd = ::mkstemps(name.data(), 4);
    if (fd < 0)
        displayFailed("The mail draft cannot be written in '" + folder.string() + "': " + std::strerror(errno),
                      folderSubject(folder));
    ::close(fd);
    try {
        fs::writeFile(name, text);
    } catch (const std::exception&) {
        // The file layer's failure says what the clerk can do (a full disk, a folder not theirs).
        ::unlink(name.c_str());
        throw;
    }

    if (!shell::current()->open(name))
        displayFailed("The mail program could not be started to show the message '" + name + "'.");
    return name;
}

}  // namespace mail
