#pragma once
// The host's selection (`AllIDs`) as these operations take it. A selection that is not a list
// of whole numbers is refused as a whole, with a message, before any statement sees it.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace operations {

// The keys of the selection (empty when nothing is selected), or nullopt after the message.
std::optional<std::vector<std::int32_t>> checkedSelection(std::string_view allIds);

// The selection walked piece by piece, as the reorder and the order upload walk it: the text
// before each comma, then the rest. A last piece that is empty (nothing selected, or a list
// ending with a comma) gives no key and is remembered; any other piece must be a whole number.
struct SelectionPieces {
    std::vector<std::int32_t> keys;
    bool lastPieceEmpty = false;
};
std::optional<SelectionPieces> checkedPieces(std::string_view allIds);

}  // namespace operations
