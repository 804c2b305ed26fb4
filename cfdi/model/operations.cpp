#include "cfdi/model/operations.h"

#include "core/named_operations.h"

namespace cfdi::model {

namespace {

core::NamedOperations<DocumentOperation>& documentOperations() {
    static core::NamedOperations<DocumentOperation> table;
    return table;
}

// The loader is one routine, kept under its member's name.
core::NamedOperations<LoadOperation>& loadOperation() {
    static core::NamedOperations<LoadOperation> table;
    return table;
}

}  // namespace

void provideDocumentOperation(std::string member, DocumentOperation operation) {
    documentOperations().provide(std::move(member), std::move(operation));
}

void provideLoad(LoadOperation operation) { loadOperation().provide("Load", std::move(operation)); }

void clearModelOperations() {
    documentOperations().clear();
    loadOperation().clear();
}

automation::Variant runDocumentOperation(std::string_view member, Document& self, automation::Args& args) {
    return documentOperations().get(member)(self, args);
}

automation::Variant runDocumentOperation(std::string_view member, Document& self,
                                         std::vector<automation::Variant> args) {
    automation::Args a(args);
    return runDocumentOperation(member, self, a);
}

void runLoad(Documents& self, std::int16_t documentTypeId, const automation::Variant& ids,
             const automation::Variant& versionZvk, bool getDocumentId) {
    loadOperation().get("Load")(self, documentTypeId, ids, versionZvk, getDocumentId);
}

}  // namespace cfdi::model
