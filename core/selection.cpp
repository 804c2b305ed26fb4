#include "core/selection.h"

#include <algorithm>
#include <cstdint>

#include "platform/ui/message_box.h"

namespace core {

namespace {

std::string_view trimBlanksAndTabs(std::string_view s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

std::optional<std::int32_t> parseKey(std::string_view element) {
    element = trimBlanksAndTabs(element);
    const bool negative = !element.empty() && element.front() == '-';
    if (!element.empty() && (element.front() == '+' || element.front() == '-')) element.remove_prefix(1);
    if (element.empty() || element.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
    std::int64_t value = 0;
    for (char c : element) {
        value = value * 10 + (c - '0');
        if (value > std::int64_t(INT32_MAX) + 1) return std::nullopt;
    }
    if (negative) value = -value;
    if (value > INT32_MAX || value < INT32_MIN) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

}  // namespace

std::optional<std::vector<std::int32_t>> parseSelection(std::string_view allIds) {
    std::vector<std::int32_t> keys;
    if (trimBlanksAndTabs(allIds).empty()) return keys;
    std::size_t start = 0;
    while (true) {
        const auto comma = allIds.find(',', start);
        const auto key = parseKey(allIds.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        if (!key) return std::nullopt;
        keys.push_back(*key);
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return keys;
}

std::string joinSelection(const std::vector<std::int32_t>& keys) {
    std::string out;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (i) out += ", ";
        out += std::to_string(keys[i]);
    }
    return out;
}

std::string keyList(const std::vector<std::int32_t>& keys) {
    constexpr std::size_t NamedAtMost = 10;
    std::vector<std::int32_t> sorted = keys;
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    std::string text;
    for (std::size_t i = 0; i < sorted.size() && i < NamedAtMost; ++i)
        text += (i == 0 ? "" : ", ") + std::to_string(sorted[i]);
    if (sorted.size() > NamedAtMost) text += " y " + std::to_string(sorted.size() - NamedAtMost) + " más";
    return text;
}

void reportInvalidSelection(std::string_view allIds, std::string_view title) {
    ui::inform("La selección de registros no es válida: \"" + std::string(allIds) +
                   "\". Debe ser una lista de números enteros separados por comas.",
               title);
}

std::optional<std::int32_t> checkedSingleKey(std::string_view allIds, std::string_view title) {
    const auto keys = parseSelection(allIds);
    if (keys && keys->size() == 1) return keys->front();
    reportInvalidSelection(allIds, title);
    return std::nullopt;
}

void reportMissingModuleNames(std::int32_t moduleId, std::string_view title) {
    ui::inform("Tiene que especificar el nombre de la tabla y del llave primaria para el ModuleID " +
                   std::to_string(moduleId) + " en la tabla engModules",
               title);
}

}  // namespace core
