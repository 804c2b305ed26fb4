// Format masks and the recognition of numbers and dates. The input is a number's text, a line
// break and a mask; the number is formatted as a number and as a date serial, and the whole
// input is read as a number and as a date.
#include <cstdlib>
#include <string>

#include "fuzz/harness.h"
#include "platform/runtime/format.h"
#include "platform/runtime/text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input = fuzz::text(data, size);
    const auto parts = fuzz::split(input, '\n');
    const std::string numberText(parts.first);
    const std::string_view mask = parts.second;
    const double value = std::strtod(numberText.c_str(), nullptr);
    fuzz::refusing([&] { runtime::format(value, mask); });
    fuzz::refusing([&] { runtime::format(runtime::Date{value}, mask); });
    fuzz::refusing([&] { runtime::parseNumber(input); });
    fuzz::refusing([&] { runtime::parseDate(input); });
    fuzz::refusing([&] { runtime::val(input); });
    return 0;
}
