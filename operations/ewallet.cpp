#include "operations/ewallet.h"

#include <string>

#include "core/cls_main.h"
#include "core/data_access.h"
#include "core/selection.h"
#include "core/thread_state.h"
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
    db::RecordsetRef row;
    if (!attempt(Name, [&] { row = openNewRow(conn, "engeWallet", "eWalletID"); })) return;
    RowWriter writer(*row, Name);
    writer.set("ClientID", clientId);
    writer.set(dialog.DebitCreditCoef == 1 ? "Credit" : "Debit", dialog.Amount);
    writer.set("Description", dialog.Description.empty() ? Variant::null() : Variant(dialog.Description));
    writer.set("CreatedBy", userId);
    writer.save();
    attempt(Name, [&] { row->close(); });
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

    db::RecordsetRef rows;
    if (!clients->empty() && attempt(Name, [&] {
            rows = core::requireConnection(conn).openRecordset("SELECT * FROM tvClients WHERE ClientID IN (" +
                                                               core::joinSelection(*clients) + ")");
        })) {
        for (; !rows->eof(); rows->moveNext()) {
            Variant clientId;
            attempt(Name, [&] { clientId = rows->value("ClientID"); });
            addMovement(*conn, clientId, *dialog, self.userId());
            self.setRefreshGrid(true);
        }
        attempt(Name, [&] { rows->close(); });
    }
    attempt(Name, [&] { dialog->unload(); });
}

}  // namespace operations
