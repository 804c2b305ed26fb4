#include "cfdi/operations.h"


namespace cfdi {

namespace {

core::NamedOperations<Operation>& operations() {
    static core::NamedOperations<Operation> table;
    return table;
}

}  // namespace

void provideOperation(std::string name, Operation operation) { operations().provide(std::move(name), std::move(operation)); }

void clearOperations() { operations().clear(); }

automation::Variant runOperation(std::string_view name, automation::Args& args) { return operations().get(name)(args); }

automation::Variant runOperation(std::string_view name, std::vector<automation::Variant> args) {
    automation::Args a(args);
    return runOperation(name, a);
}

}  // namespace cfdi
