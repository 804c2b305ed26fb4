#pragma once
// Readable Variants in test failure messages.
#include <ostream>

#include "platform/automation/variant.h"

namespace automation {
inline void PrintTo(const Variant& v, std::ostream* os) { *os << typeName(v.type()) << " " << describe(v); }
}  // namespace automation
