#include "operations/selection.h"

#include "core/component.h"
#include "core/selection.h"

namespace operations {

namespace {

void refuse(std::string_view allIds) { core::reportInvalidSelection(allIds, core::componentName()); }

bool blank(std::string_view text) { return text.find_first_not_of(" \t") == std::string_view::npos; }

}  // namespace

std::optional<std::vector<std::int32_t>> checkedSelection(std::string_view allIds) {
    auto keys = core::parseSelection(allIds);
    if (!keys) refuse(allIds);
    return keys;
}

std::optional<SelectionPieces> checkedPieces(std::string_view allIds) {
    SelectionPieces pieces;
    std::string_view keys = allIds;
    const auto lastComma = allIds.rfind(',');
    const std::string_view last = lastComma == std::string_view::npos ? allIds : allIds.substr(lastComma + 1);
    if (blank(last)) {
        pieces.lastPieceEmpty = true;
        keys = lastComma == std::string_view::npos ? std::string_view{} : allIds.substr(0, lastComma);
        // A lone comma leaves an empty first piece: that is an empty key, not an empty selection.
        if (lastComma != std::string_view::npos && blank(keys)) {
            refuse(allIds);
            return std::nullopt;
        }
    }
    auto parsed = core::parseSelection(keys);
    if (!parsed) {
        refuse(allIds);
        return std::nullopt;
    }
    pieces.keys = std::move(*parsed);
    return pieces;
}

}  // namespace operations
