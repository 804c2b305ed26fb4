#include "core/operations.h"


namespace core {

namespace {

NamedOperations<Operation>& operations() {
    static NamedOperations<Operation> table;
    return table;
}

}  // namespace

void provideOperation(std::string member, Operation operation) { operations().provide(std::move(member), std::move(operation)); }

bool hasOperation(std::string_view member) { return operations().has(member); }

void clearOperations() { operations().clear(); }

automation::Variant runOperation(std::string_view member, ClsMain& self, automation::Args& args) {
    return operations().get(member)(self, args);
}

automation::Variant runOperation(std::string_view member, ClsMain& self, std::vector<automation::Variant> args) {
    automation::Args a(args);
    return runOperation(member, self, a);
}

}  // namespace core
