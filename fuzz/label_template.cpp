// The label template: tags filled from a record of a few columns, and the label finished.
#include <optional>
#include <string>

#include "fuzz/harness.h"
#include "printing/labels/label_template.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const labels::ColumnValue valueOf = [](const std::string& column) -> std::optional<std::string> {
        if (column == "Name") return std::string("Tornillo [Code] ||");
        if (column == "Code") return std::string("T-100");
        if (column == "Price") return std::string("");
        return std::nullopt;
    };
    fuzz::refusing([&] { labels::finishLabel(labels::fillLabel(fuzz::text(data, size), valueOf)); });
    return 0;
}
