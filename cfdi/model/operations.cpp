#include "cfdi/model/operations.h"

#include <map>
#include <mutex>

#include "core/operations.h"
#include "platform/automation/error.h"

namespace cfdi::model {

namespace {

struct Slots {
    std::mutex mutex;
    std::map<std::string, DocumentOperation, std::less<>> document;
    LoadOperation load;
};

Slots& slots() {
    static Slots s;
    return s;
}

[[noreturn]] void notAvailable(std::string_view member) {
    automation::raise(core::OperationNotAvailable, "La operación " + std::string(member) + " no está disponible");
}

}  // namespace

void provideDocumentOperation(std::string member, DocumentOperation operation) {
    std::lock_guard lock(slots().mutex);
    slots().document[std::move(member)] = std::move(operation);
}

void provideLoad(LoadOperation operation) {
    std::lock_guard lock(slots().mutex);
    slots().load = std::move(operation);
}

void clearModelOperations() {
    std::lock_guard lock(slots().mutex);
    slots().document.clear();
    slots().load = nullptr;
}

automation::Variant runDocumentOperation(std::string_view member, Document& self, automation::Args& args) {
    DocumentOperation operation;
    {
        std::lock_guard lock(slots().mutex);
        auto it = slots().document.find(member);
        if (it != slots().document.end()) operation = it->second;
    }
    if (!operation) notAvailable(member);
    return operation(self, args);
}

automation::Variant runDocumentOperation(std::string_view member, Document& self,
                                         std::vector<automation::Variant> args) {
    automation::Args a(args);
    return runDocumentOperation(member, self, a);
}

void runLoad(Documents& self, std::int16_t documentTypeId, const automation::Variant& ids,
             const automation::Variant& versionZvk, bool getDocumentId) {
    LoadOperation operation;
    {
        std::lock_guard lock(slots().mutex);
        operation = slots().load;
    }
    if (!operation) notAvailable("Load");
    operation(self, documentTypeId, ids, versionZvk, getDocumentId);
}

}  // namespace cfdi::model
