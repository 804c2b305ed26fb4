#include "core/validated_flag.h"

#include <memory>
#include <string>

#include "core/component.h"
#include "core/diagnostics.h"
#include "core/documents.h"
#include "core/held_messages.h"
#include "core/selection.h"
#include "core/thread_state.h"
#include "platform/automation/clerk_words.h"
#include "platform/db/connection.h"
#include "platform/db/names.h"
#include "platform/ui/message_box.h"

namespace core {

namespace {

constexpr const char* Operation = "Validate";

void tellNotToggled(const std::vector<std::int32_t>& keys, const std::exception& failure) {
    logSkippedFailure(Operation, failure);
    const std::string lead =
        keys.empty()       ? std::string("No se cambió la marca de validado de ningún registro.")
        : keys.size() == 1 ? "No se cambió la marca de validado del registro " + keyList(keys) + "."
                           : "No se cambió la marca de validado de ninguno de los registros seleccionados (" +
                                 keyList(keys) + "); todos quedaron como estaban.";
    ui::inform(lead + "\n" + automation::clerkWords(failure), componentName());
}

}  // namespace

bool toggleValidated(db::Connection* conn, std::int32_t moduleId, std::string_view allIds) {
    const auto keys = parseSelection(allIds);
    // Boxes raised while the lock is held (a lookup's own) wait until it is given back.
    auto held = std::make_unique<HeldMessages>();
    std::unique_ptr<db::Transaction> transaction;
    try {
        transaction = std::make_unique<db::Transaction>(requireConnection(conn));
    } catch (const std::exception& failure) {
        held.reset();
        if (keys) {
            tellNotToggled(*keys, failure);
        } else {
            // Nothing would have run: the selection is what to correct.
            logSkippedFailure(Operation, failure);
            reportInvalidSelection(allIds, componentName());
        }
        return false;
    }

    enum class Outcome { Toggled, NoModuleNames, InvalidSelection };
    Outcome outcome = Outcome::Toggled;
    try {
        const std::string table = getModuleTableName(conn, moduleId);
        const std::string key = getModuleFieldName(conn, moduleId);
        if (table.empty() || key.empty()) {
            outcome = Outcome::NoModuleNames;
        } else if (!keys) {
            outcome = Outcome::InvalidSelection;
        } else {
            for (const std::int32_t id : *keys)
                conn->execute("UPDATE " + db::quoteName(table) + " SET Validated=Not Validated WHERE " +
                              db::quoteName(key) + " = " + std::to_string(id));
        }
        // Names derived for the module are kept, whatever else the call does.
        transaction->commit();
    } catch (const std::exception& failure) {
        transaction.reset();  // rolls back
        held.reset();
        tellNotToggled(keys ? *keys : std::vector<std::int32_t>{}, failure);
        return false;
    }
    transaction.reset();
    held.reset();
    switch (outcome) {
    case Outcome::NoModuleNames: reportMissingModuleNames(moduleId, componentName()); return false;
    case Outcome::InvalidSelection: reportInvalidSelection(allIds, componentName()); return false;
    case Outcome::Toggled: break;
    }
    return true;
}

}  // namespace core
