#pragma once
// One mail as the callers build it, the way the desktop mail program takes it: recipients as
// one text with the addresses separated by ";" (each "user@host" or "Name <user@host>"),
// a subject, one body (plain text or HTML) and files attached by path. Texts are UTF-8.

#include <string>
#include <string_view>
#include <vector>

namespace mail {

struct Message {
    std::string from;  // empty: the sender configured for the mailer
    std::string to;
    std::string cc;
    std::string bcc;
    std::string subject;
    std::string body;
    bool html = false;
    std::vector<std::string> attachments;  // full paths, in the order they are shown

    bool operator==(const Message&) const = default;
};

struct Address {
    std::string name;     // display name, may be empty
    std::string address;  // user@host
    bool operator==(const Address&) const = default;
};

// The entries of a ";"-separated list, blanks around each removed, empty entries dropped.
std::vector<std::string> splitAddressList(std::string_view list);

// "Name <user@host>", "<user@host>" or "user@host". Raises errors::InvalidAddress when the
// address part is not one mailbox (no "@", blanks, line breaks or angle brackets inside).
Address parseAddress(std::string_view entry);

// Every address of to, cc and bcc, in that order.
std::vector<Address> allRecipients(const Message& message);

}  // namespace mail
