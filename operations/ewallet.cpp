#include "operations/ewallet.h"

#include <string>

#include "core/cls_main.h"
#include "core/data_access.h"
#include "core/selection.h"
#include "core/thread_state.h"
#include "operations/all_or_nothing.h"
#include "operations/ewallet_form.h"
#include "operations/selection.h"
#include "operations/steps.h"
#include "platform/ui/message_box.h"

namespace operations {

namespace {

using automation::Variant;

constexpr const char* Name = "eWalletAddRemove";
constexpr const char* Title = "Monedero electrónico";

void addMovement(db::Connection& conn, const Variant& clientId, const EWalletForm& dialog, std::int32_t userId) {
    auto row = openNewRow(conn, "engeWallet", "eWalletID");
    writeRow(*row, {{"ClientID", clientId},
                    {dialog.DebitCreditCoef == 1 ? "Credit" : "Debit", dialog.Amount},
                    {"Description", dialog.Description.empty() ? Variant::null() : Variant(dialog.Description)},
                    {"CreatedBy", userId}});
    row->update();
    row->close();
}

// One movement per selected client, all of them or none.
void addMovements(db::Connection& conn, const std::string& clients, const EWalletForm& dialog, std::int32_t userId) {
    auto rows = conn.openRecordset("SELECT * FROM tvClients WHERE ClientID IN (" + clients + ")");
    for (; !rows->eof(); rows->moveNext()) addMovement(conn, rows->value("ClientID"), dialog, userId);
    rows->close();
}

}  // namespace

void eWalletAddRemove(core::ClsMain& self) {
    db::Connection* conn = core::hostConnection();
    const Variant fieldName =
        core::lookupField(conn, "FieldName", "engModules", "ModuleID=" + std::to_string(self.moduleId()));
    if (fieldName.textOr().empty()) {
        ui::inform("Tiene que especificar el nombre de la tabla y del llave primaria para el ModuleID " +
                       std::to_string(self.moduleId()) + " en la tabla engModules",
                   Title);
        return;
    }
    const std::string allIds = core::threadState().allIds;
    if (allIds.find_first_not_of(" \t") == std::string::npos) {
        ui::inform("Tiene que seleccionar un cliente en la lista", Title);
        return;
    }
    const auto clients = checkedSelection(allIds);
    if (!clients) return;

    auto dialog = ui::defaultInstance<EWalletForm>();
    attempt(Name, [&] { dialog->show(ui::Modality::Modal); });
    if (dialog->Cancelled) {
        attempt(Name, [&] { dialog->unload(); });
        return;
    }

    if (!clients->empty() &&
        writeAllOrNothing(
            conn, Title,
            [&](db::Connection& host) { addMovements(host, core::joinSelection(*clients), *dialog, self.userId()); },
            "No se pudieron registrar los puntos; no se guardó ningún movimiento.\n"))
        self.setRefreshGrid(true);
    attempt(Name, [&] { dialog->unload(); });
}

}  // namespace operations
