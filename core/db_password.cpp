#include "core/db_password.h"

#include <filesystem>

#include "core/component.h"
#include "core/thread_state.h"
#include "platform/automation/error.h"
#include "platform/config/config.h"
#include "platform/fs/component_folder.h"
#include "platform/fs/file_io.h"
#include "platform/runtime/codepage.h"

namespace core {

namespace {

long long schemeValue(const std::string& component, const char* key) {
    config::require(component, key);  // raises naming the key when it is not configured
    return config::getInteger(component, key, 0);
}

// The scrambled codes (bytes of the 8-bit code page) to the password in UTF-8.
std::string decodeCodes(std::string_view scrambledCodes, const std::string& component) {
    if (scrambledCodes.empty()) return {};
    const long long shift = schemeValue(component, "DBPasswordShift");
    const long long blankCode = schemeValue(component, "DBPasswordBlankCode");
    if (shift < INT16_MIN || shift > INT16_MAX) automation::raiseOverflow();

    std::string codes;
    for (char c : scrambledCodes) {
        const int shifted = static_cast<unsigned char>(c) + static_cast<int>(shift);
        if (shifted > INT16_MAX || shifted < INT16_MIN) automation::raiseOverflow();
        const int code = shifted == blankCode ? 32 : shifted;
        if (code < 0 || code > 255) automation::raise(automation::errors::InvalidCall, "Invalid procedure call or argument");
        codes += static_cast<char>(code);
    }
    return runtime::cp1252ToUtf8(codes);
}

}  // namespace

std::string decodeDBPassword(std::string_view scrambled) { return decodeDBPassword(scrambled, componentName()); }

std::string decodeDBPassword(std::string_view scrambled, const std::string& component) {
    return decodeCodes(runtime::utf8ToCp1252(scrambled), component);
}

std::string passwordClause(std::string_view kind, const std::string& password) {
    return (kind == "DAO" ? ";PWD=" : ";Jet OLEDB:Database Password=") + password;
}

std::string getDBPasswordString(std::string_view kind) {
    std::string& cache = threadState().dbPasswordCache;
    if (cache == NoPasswordMarker) return {};
    if (!cache.empty()) return passwordClause(kind, cache);

    const std::filesystem::path file = fs::besideComponent(componentName().c_str(), "DBPwd.ini", componentAddress());
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) {
        cache = NoPasswordMarker;
        return {};
    }
    std::string line = fs::readFile(file);
    line = line.substr(0, line.find_first_of("\r\n"));
    const std::string password = decodeCodes(line, componentName());
    cache = password;
    return passwordClause(kind, password);
}

}  // namespace core
