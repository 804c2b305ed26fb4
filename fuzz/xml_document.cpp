// XML documents: loaded, and when they load, walked, selected from and written again.
#include <functional>

#include "fuzz/harness.h"
#include "platform/xml/document.h"

namespace {

void walk(const xml::Node& node, int depth) {
    if (depth > 64) return;
    for (const auto& attribute : node.attributes()) (void)attribute.text();
    for (const auto& child : node.childNodes()) walk(child, depth + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    xml::Document document;
    if (!document.loadXML(fuzz::text(data, size))) return 0;
    fuzz::refusing([&] {
        walk(document.node(), 0);
        (void)document.node().selectNodes("//*");
        (void)document.node().xml();
    });
    return 0;
}
