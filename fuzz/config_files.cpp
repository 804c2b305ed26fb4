// A component's configuration file.
#include "fuzz/harness.h"
#include "platform/config/conf_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::refusing([&] { config::parseConf(fuzz::text(data, size), "fuzz.conf"); });
    return 0;
}
