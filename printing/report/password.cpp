#include "printing/report/password.h"

#include "platform/automation/error.h"
#include "platform/config/config.h"
#include "platform/fs/file_io.h"
#include "platform/runtime/codepage.h"

namespace report {

namespace {

long long setting(const char* key) {
    config::require("Brantly", key);  // absent: raises naming the key, never a value
    return config::getInteger("Brantly", key, 0);
}

// The scrambling works on the code page's bytes, one byte per character.
std::string decryptBytes(std::string_view bytes) {
    if (bytes.empty()) return {};
    const long long shift = setting("DBPasswordShift");
    const long long blankCode = setting("DBPasswordBlankCode");
    const long long blank = config::getInteger("Brantly", "DBPasswordBlankReplacement", ' ');
    std::string out;
    out.reserve(bytes.size());
    for (unsigned char c : bytes) {
        long long code = c + shift;
        if (code == blankCode) code = blank;
        if (code < 0 || code > 255) automation::raise(automation::errors::InvalidCall, "Invalid procedure call or argument");
        out.push_back(static_cast<char>(code));
    }
    return out;
}

}  // namespace

std::string DecryptString(std::string_view lineToDecrypt) {
    return runtime::cp1252ToUtf8(decryptBytes(runtime::utf8ToCp1252(lineToDecrypt)));
}

std::optional<std::string> readDatabasePassword(const std::filesystem::path& passwordFile) {
    std::error_code ignored;
    if (!std::filesystem::exists(passwordFile, ignored)) return std::nullopt;
    std::string bytes = fs::readFile(passwordFile);
    return runtime::cp1252ToUtf8(decryptBytes(bytes.substr(0, bytes.find_first_of("\r\n"))));
}

std::string passwordClause(std::string_view engineType, const std::string& password) {
    return (engineType == "DAO" ? ";PWD=" : ";Jet OLEDB:Database Password=") + password;
}

}  // namespace report
