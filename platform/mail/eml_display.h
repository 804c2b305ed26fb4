#pragma once
// Showing a mail for the user to complete and send: the message is written as an unsent draft
// (.eml, with "X-Unsent: 1" and its Bcc) and handed to the desktop mail program through the
// installed shell. The file stays, since the mail program reads it after the call returns.

#include <filesystem>
#include <string>

#include "platform/mail/message.h"

namespace mail {

// Writes the draft into `folder` (when missing it is created, for the user alone) under a new
// name readable by the user alone, opens it with shell::current()->open and returns its path. `from` is the sender
// shown when the message names none; it may be empty. Raises errors::DisplayFailed when the
// folder cannot be made or written in (the folder as its subject) or the mail program cannot be
// started; a draft the disk could not take raises the file layer's own error (file_io.h).
std::filesystem::path displayAsEml(const Message& message, const std::filesystem::path& folder,
                                   const std::string& from);

}  // namespace mail
