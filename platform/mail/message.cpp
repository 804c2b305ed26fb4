#include "platform/mail/message.h"

#include "platform/mail/errors.h"

namespace mail {
namespace {

std::string_view trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

bool isMailbox(std::string_view address) {
    const auto at = address.find('@');
    if (at == std::string_view::npos || at == 0 || at + 1 == address.size()) return false;
    for (unsigned char c : address)
        if (c <= ' ' || c == '<' || c == '>' || c == ',' || c == ';' || c == '"' || c == 0x7f) return false;
    return true;
}

[[noreturn]] void raiseInvalid(std::string_view entry) {
    std::string shown;
    for (char c : entry) shown += (c == '\r' || c == '\n') ? ' ' : c;
    throw automation::AutomationError(errors::InvalidAddress,
                                      "«" + shown + "» no es una dirección de correo válida; corríjala y vuelva a intentar.")
        .saidForTheClerk();
}

}  // namespace

std::vector<std::string> splitAddressList(std::string_view list) {
    std::vector<std::string> entries;
    while (true) {
        const auto end = list.find(';');
        const auto entry = trim(list.substr(0, end));
        if (!entry.empty()) entries.emplace_back(entry);
        if (end == std::string_view::npos) break;
        list.remove_prefix(end + 1);
    }
    return entries;
}

Address parseAddress(std::string_view entry) {
    const auto text = trim(entry);
    Address result;
    if (const auto open = text.rfind('<'); open != std::string_view::npos) {
        if (text.back() != '>') raiseInvalid(entry);
        result.address = std::string(trim(text.substr(open + 1, text.size() - open - 2)));
        auto name = trim(text.substr(0, open));
        if (name.size() >= 2 && name.front() == '"' && name.back() == '"') name = name.substr(1, name.size() - 2);
        result.name = std::string(name);
        if (result.name.find_first_of("\r\n") != std::string::npos) raiseInvalid(entry);
    } else {
        result.address = std::string(text);
    }
    if (!isMailbox(result.address)) raiseInvalid(entry);
    return result;
}

std::vector<Address> allRecipients(const Message& message) {
    std::vector<Address> addresses;
    for (const auto* list : {&message.to, &message.cc, &message.bcc})
        for (const auto& entry : splitAddressList(*list)) addresses.push_back(parseAddress(entry));
    return addresses;
}

}  // namespace mail
