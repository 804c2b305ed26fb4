#include "core/operations.h"

#include <map>
#include <mutex>

#include "platform/automation/error.h"

namespace core {

namespace {

std::mutex operationsMutex;

std::map<std::string, Operation, std::less<>>& operations() {
    static std::map<std::string, Operation, std::less<>> table;
    return table;
}

}  // namespace

void provideOperation(std::string member, Operation operation) {
    std::lock_guard lock(operationsMutex);
    operations()[std::move(member)] = std::move(operation);
}

bool hasOperation(std::string_view member) {
    std::lock_guard lock(operationsMutex);
    return operations().find(member) != operations().end();
}

void clearOperations() {
    std::lock_guard lock(operationsMutex);
    operations().clear();
}

automation::Variant runOperation(std::string_view member, ClsMain& self, automation::Args& args) {
    Operation operation;
    {
        std::lock_guard lock(operationsMutex);
        const auto it = operations().find(member);
        if (it != operations().end()) operation = it->second;
    }
    if (!operation)
        automation::raise(OperationNotAvailable, "La operación " + std::string(member) + " no está disponible");
    return operation(self, args);
}

automation::Variant runOperation(std::string_view member, ClsMain& self, std::vector<automation::Variant> args) {
    automation::Args a(args);
    return runOperation(member, self, a);
}

}  // namespace core
