// Base64 and the tag scan. Base64 text is decoded (and what decodes is encoded again); for the
// tag scan the input is a tag name, a line break, the delimiters and a line break before the
// text scanned.
#include <string>

#include "core/base64.h"
#include "core/text_helpers.h"
#include "fuzz/harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input = fuzz::text(data, size);
    fuzz::refusing([&] { core::encodeBytesBase64(core::decodeBase64ToBytes(input)); });
    fuzz::refusing([&] { core::decodeTextBase64(input); });
    fuzz::refusing([&] { core::decodeBlockBase64(input); });

    const std::string_view name = fuzz::split(input, '\n').first;
    const auto rest = fuzz::split(fuzz::split(input, '\n').second, '\n');
    const std::string_view delimiters = rest.first, scanned = rest.second;
    const std::string_view open = delimiters.substr(0, delimiters.size() / 2);
    const std::string_view close = delimiters.substr(delimiters.size() / 2);
    fuzz::refusing([&] { core::getTagValue(scanned, name, open, close, ""); });
    return 0;
}
