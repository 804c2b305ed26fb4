#include "cfd/files/module_document.h"

#include "core/data_access.h"
#include "core/documents.h"
#include "core/selection.h"
#include "core/to_number.h"

namespace cfd::files {

std::string ModuleTable::condition(std::int32_t id) const { return key + "=" + std::to_string(id); }

ModuleTable moduleTable(db::Connection* conn, std::int32_t moduleId) {
    ModuleTable module;
    module.table = core::getModuleTableName(conn, moduleId);
    module.key = core::getModuleFieldName(conn, moduleId);
    return module;
}

double documentStatus(db::Connection* conn, const std::string& table, const std::string& key, std::int32_t id) {
    return core::toNumber(core::lookupField(conn, "CFDStatusID", table, key + "=" + std::to_string(id)));
}

double documentStatus(db::Connection* conn, const ModuleTable& module, std::int32_t id) {
    return documentStatus(conn, module.table, module.key, id);
}

std::optional<std::int16_t> documentTypeOfTable(db::Connection* conn, const std::string& table, std::int32_t id) {
    if (table == "tvInvoices") return core::DocumentType::Invoice;
    if (table == "tvCreditNotes") {
        const double typeNote =
            core::toNumber(core::lookupField(conn, "TypeNote", "tvCreditNotes", "CreditNoteID IN(" + std::to_string(id) + ")"));
        return typeNote == 0 ? core::DocumentType::CreditNote : core::DocumentType::ChargeNote;
    }
    if (table == "tvHonoraryNotes") return core::DocumentType::FeeReceipt;
    return std::nullopt;
}

std::optional<std::int32_t> singleSelection(const std::string& allIds, std::string_view title) {
    return core::checkedSingleKey(allIds, title);
}

}  // namespace cfd::files
