// The SQL dialect translator: any query text is translated or refused.
#include "fuzz/harness.h"
#include "platform/db/dialect.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::refusing([&] { db::translateSql(fuzz::text(data, size)); });
    return 0;
}
