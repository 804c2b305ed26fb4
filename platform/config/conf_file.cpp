#include "platform/config/conf_file.h"

#include <algorithm>

#include "platform/automation/error.h"

namespace config {
namespace {

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string_view trim(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

// Said for whoever keeps the file: where, and what the line lacks.
[[noreturn]] void fail(std::string_view source, int line, std::string_view what) {
    throw automation::AutomationError(automation::errors::ObjectError + 1,
                                      "El archivo de configuración " + std::string(source) + ", línea " +
                                          std::to_string(line) + ": " + std::string(what) +
                                          ". Corríjalo y vuelva a intentar.")
        .saidForTheClerk();
}

}  // namespace

bool KeyLess::operator()(std::string_view a, std::string_view b) const {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return lower(x) < lower(y); });
}

Values parseConf(std::string_view text, std::string_view source) {
    Values values;
    int number = 0;
    while (!text.empty()) {
        ++number;
        auto end = text.find('\n');
        std::string_view line = trim(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.empty() || line.front() == '#' || line.front() == ';') continue;

        auto equals = line.find('=');
        if (equals == std::string_view::npos) fail(source, number, "falta «clave=valor»");
        std::string_view key = trim(line.substr(0, equals));
        std::string_view value = trim(line.substr(equals + 1));
        if (key.empty()) fail(source, number, "la clave está vacía");
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        if (!values.emplace(std::string(key), std::string(value)).second)
            fail(source, number, "la clave '" + std::string(key) + "' aparece dos veces");
    }
    return values;
}

}  // namespace config
