// The host's selection (`AllIDs`), as every operation takes it: the list check, and the piece by
// piece walk of the reorder and the order upload. A selection the check lets through must come
// back, joined for a statement, as the same keys.
#include <cstdlib>

#include "core/selection.h"
#include "fuzz/harness.h"
#include "operations/selection.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::quietUi();
    const std::string_view allIds = fuzz::text(data, size);
    if (const auto keys = core::parseSelection(allIds)) {
        const auto again = core::parseSelection(core::joinSelection(*keys));
        if (!again || *again != *keys) std::abort();
    }
    fuzz::refusing([&] { (void)core::checkedSingleKey(allIds, "Selección"); });
    fuzz::refusing([&] {
        if (const auto pieces = operations::checkedPieces(allIds))
            if (core::parseSelection(core::joinSelection(pieces->keys)) != pieces->keys) std::abort();
    });
    return 0;
}
