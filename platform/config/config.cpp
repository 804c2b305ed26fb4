#include "platform/config/config.h"

#include <cerrno>
#include <charconv>
#include <map>
#include <mutex>

#include "platform/automation/error.h"
#include "platform/config/conf_file.h"
#include "platform/fs/component_folder.h"
#include "platform/fs/environment.h"
#include "platform/fs/file_io.h"

namespace config {
namespace {

constexpr int ConfigurationError = automation::errors::ObjectError + 1;

struct State {
    std::mutex mutex;
    std::map<std::string, Values, std::less<>> files;  // by component
    std::map<std::string, Values, std::less<>> setInProcess;
};

State& state() {
    static State s;
    return s;
}

const Values& fileValues(State& s, std::string_view component) {
    if (auto it = s.files.find(component); it != s.files.end()) return it->second;
    const auto path = filePath(component);
    Values values;
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) values = parseConf(fs::readFile(path), path.string());
    return s.files.emplace(std::string(component), std::move(values)).first->second;
}

}  // namespace

std::filesystem::path filePath(std::string_view component) {
    const std::string name = std::string(component) + ".conf";
    if (auto folder = fs::environmentValue("ADDIN_CONFIG_DIR")) return std::filesystem::path(*folder) / name;
    return fs::componentFolder(std::string(component).c_str()) / name;
}

std::string variableName(std::string_view component, std::string_view key) {
    return "ADDIN_" + fs::environmentName(component) + "_" + fs::environmentName(key);
}

std::optional<std::string> find(std::string_view component, std::string_view key) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    if (auto it = s.setInProcess.find(component); it != s.setInProcess.end())
        if (auto value = it->second.find(key); value != it->second.end()) return value->second;
    if (auto value = fs::environmentValue(variableName(component, key))) return value;
    const Values& values = fileValues(s, component);
    if (auto value = values.find(key); value != values.end()) return value->second;
    return std::nullopt;
}

std::string get(std::string_view component, std::string_view key, std::string_view fallback) {
    return find(component, key).value_or(std::string(fallback));
}

std::string require(std::string_view component, std::string_view key) {
    if (auto value = find(component, key)) return *value;
    throw automation::AutomationError(ConfigurationError, "Falta el valor de configuración '" + std::string(key) +
                                                              "' en " + filePath(component).string() +
                                                              ". Agréguelo y vuelva a intentar.")
        .saidForTheClerk();
}

long long getInteger(std::string_view component, std::string_view key, long long fallback) {
    auto value = find(component, key);
    if (!value) return fallback;
    long long number = 0;
    const char* first = value->data();
    const char* last = first + value->size();
    if (first != last && *first == '+') ++first;
    auto [end, error] = std::from_chars(first, last, number);
    if (error != std::errc() || end != last || first == last)
        throw automation::AutomationError(ConfigurationError, "El valor de configuración '" + std::string(key) +
                                                                  "' de " + std::string(component) +
                                                                  " no es un número entero. Corríjalo y vuelva a "
                                                                  "intentar.")
            .saidForTheClerk();
    return number;
}

void set(std::string_view component, std::string_view key, std::string_view value) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.setInProcess[std::string(component)].insert_or_assign(std::string(key), std::string(value));
}

void clearSet() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.setInProcess.clear();
}

void reload() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.files.clear();
}

}  // namespace config
