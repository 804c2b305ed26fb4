// What the components read from their configuration: a component's configuration file, a
// connection text, and the scrambled password of "DBPwd.ini".
#include "core/db_password.h"
#include "fuzz/harness.h"
#include "platform/config/conf_file.h"
#include "platform/config/config.h"
#include "platform/db/connection.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool scheme = [] {
        config::set("Fuzz", "DBPasswordShift", "-7");
        config::set("Fuzz", "DBPasswordBlankCode", "128");
        return true;
    }();
    (void)scheme;
    const std::string_view input = fuzz::text(data, size);
    fuzz::refusing([&] { config::parseConf(input, "fuzz.conf"); });
    fuzz::refusing([&] { db::ConnectionDescription::parse(input); });
    fuzz::refusing([&] { core::decodeDBPassword(input, "Fuzz"); });
    return 0;
}
