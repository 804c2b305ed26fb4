#include "cfdi/operations.h"

#include <map>
#include <mutex>

namespace cfdi {

namespace {

std::mutex operationsMutex;

std::map<std::string, Operation, std::less<>>& operations() {
    static std::map<std::string, Operation, std::less<>> table;
    return table;
}

}  // namespace

void provideOperation(std::string name, Operation operation) {
    std::lock_guard lock(operationsMutex);
    operations()[std::move(name)] = std::move(operation);
}

bool hasOperation(std::string_view name) {
    std::lock_guard lock(operationsMutex);
    return operations().find(name) != operations().end();
}

void clearOperations() {
    std::lock_guard lock(operationsMutex);
    operations().clear();
}

automation::Variant runOperation(std::string_view name, automation::Args& args) {
    Operation operation;
    {
        std::lock_guard lock(operationsMutex);
        const auto it = operations().find(name);
        if (it != operations().end()) operation = it->second;
    }
    if (!operation)
        automation::raise(OperationNotAvailable, "La operación " + std::string(name) + " no está disponible");
    return operation(args);
}

automation::Variant runOperation(std::string_view name, std::vector<automation::Variant> args) {
    automation::Args a(args);
    return runOperation(name, a);
}

}  // namespace cfdi
