#include "platform/db/names.h"

#include <cctype>

#include "platform/automation/error.h"
#include "platform/db/errors.h"

namespace db {

bool isPlainName(std::string_view name) {
    if (name.empty() || name.size() > 64) return false;
    auto letter = [](unsigned char c) { return std::isalpha(c) || c == '_' || c >= 0x80; };
    if (!letter(static_cast<unsigned char>(name.front()))) return false;
    const unsigned char last = static_cast<unsigned char>(name.back());
    if (last == ' ' || last == '-') return false;
    for (char ch : name) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (!(letter(c) || std::isdigit(c) || c == ' ' || c == '-')) return false;
    }
    return true;
}

std::string quoteName(std::string_view name) {
    if (!isPlainName(name))
        automation::raise(errors::InvalidName, "'" + std::string(name) + "' is not a valid name.");
    return "[" + std::string(name) + "]";
}

}  // namespace db
