#include "conversion/run_checks.h"

#include "conversion/invoice_run.h"
#include "core/busy_host.h"
#include "core/component.h"
#include "core/data_access.h"
#include "core/diagnostics.h"
#include "core/documents.h"
#include "core/selection.h"
#include "platform/db/connection.h"
#include "platform/ui/message_box.h"

namespace conversion {

namespace {

// A failing write-back of a derived name leaves the name unknown, which the check reports; a
// host out of reach (another desk keeps it past the wait, its file could not be read) is no
// unknown name, and goes to the call.
std::string moduleName(std::string (*lookup)(db::Connection*, std::int32_t), Host& host, std::string_view operation) {
    try {
        return lookup(&host.conn, host.moduleId);
    } catch (const std::exception& failure) {
        if (core::isHostOutOfReach(failure)) throw;
        core::logSkippedFailure(operation, describeFailure(failure));
        return {};
    }
}

}  // namespace

bool moduleNamesKnown(Host& host, ModuleCheck check, std::string_view operation) {
    const std::string table = moduleName(&core::getModuleTableName, host, operation);
    const std::string key = moduleName(&core::getModuleFieldName, host, operation);
    if (!key.empty() && (check == ModuleCheck::KeyOnly || !table.empty())) return true;
    core::reportMissingModuleNames(host.moduleId, core::componentName());
    return false;
}

bool alreadyInvoiced(db::Connection& conn, const InvoiceKind& kind, const InvoiceMark& mark, std::int32_t documentId) {
    const std::string invoices = kind.headerTable, documents = mark.table;
    // A host whose invoices cannot be marked deleted keeps only invoices that stand.
    const std::string standing = core::tableHasField(&conn, "Deleted", invoices)
                                     ? " AND (" + invoices + ".Deleted Is Null OR " + invoices + ".Deleted = 0)"
                                     : std::string();
    return !conn
                .scalar("SELECT " + invoices + ".InvoiceID FROM " + documents + " INNER JOIN " + invoices + " ON " +
                            invoices + ".InvoiceID = " + documents + "." + mark.column + " WHERE " + documents + "." +
                            mark.key + " = ?" + standing,
                        {automation::Variant(documentId)})
                .isNull();
}

std::optional<std::string> selectedKeys(const Host& host) {
    const auto keys = core::parseSelection(host.allIds);
    if (!keys) {
        core::reportInvalidSelection(host.allIds, core::componentName());
        return std::nullopt;
    }
    return core::joinSelection(*keys);
}

}  // namespace conversion
