#include "printing/report/password.h"

#include "core/db_password.h"
#include "platform/fs/file_io.h"
#include "platform/runtime/codepage.h"

namespace report {

namespace {
const std::string Component = "Brantly";
}  // namespace

std::string DecryptString(std::string_view lineToDecrypt) { return core::decodeDBPassword(lineToDecrypt, Component); }

std::optional<std::string> readDatabasePassword(const std::filesystem::path& passwordFile) {
    std::error_code ignored;
    if (!std::filesystem::exists(passwordFile, ignored)) return std::nullopt;
    std::string bytes = fs::readFile(passwordFile);
    return DecryptString(runtime::cp1252ToUtf8(bytes.substr(0, bytes.find_first_of("\r\n"))));
}

}  // namespace report
