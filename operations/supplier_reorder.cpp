#include "operations/supplier_reorder.h"

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/cls_main.h"
#include "core/component.h"
#include "core/data_access.h"
#include "core/documents.h"
#include "core/thread_state.h"
#include "core/to_number.h"
#include "operations/selection.h"
#include "operations/steps.h"
#include "operations/supplier_reorder_form.h"
#include "platform/automation/error.h"
#include "platform/ui/message_box.h"

namespace operations {

namespace {

using automation::Variant;

constexpr const char* Name = "SupplierReorder";
constexpr const char* Caption = "Productos por ordenar";

enum class Outcome { Added, NoQuantityColumn };

// The product's row of the work table: its quantity to order and, when it has supplier links,
// the supplier of the first one.
Outcome addProduct(db::Connection& conn, std::int32_t stockId) {
    const std::string product = "StockID=" + std::to_string(stockId);
    db::RecordsetRef result;
    attempt(Name, [&] { result = conn.openRecordset("SELECT * FROM [Q-List Supplier Reorder] WHERE " + product); });
    if (!core::recordsetHasField("QtyToOrder", result.get())) {
        ui::inform("No existe el campo 'QtyToOrder' en la consulta 'Q-List Supplier Reorder'", core::componentName());
        return Outcome::NoQuantityColumn;
    }
    db::RecordsetRef row;
    if (!result->eof() && attempt(Name, [&] {
            row = conn.openRecordset("SELECT * FROM tvSupplierReorder", db::CursorKind::ForwardOnly,
                                     db::LockKind::Optimistic);
            row->addNew();
        })) {
        for (const char* column : {"StockID", "QtyToOrder"})
            attempt(Name, [&] { row->setValue(column, result->value(column)); });
        RowWriter writer(*row, Name);
        const double links = core::toNumber(
            core::lookupField(&conn, "count(SupplierID) as NbrSuppliers", "tvStockSupplier", product));
        if (links >= 1)
            writer.set("SupplierID", core::toNumber(core::lookupField(&conn, "SupplierID", "tvStockSupplier", product)));
        writer.save();
        attempt(Name, [&] { row->close(); });
    }
    attempt(Name, [&] { result->close(); });
    return Outcome::Added;
}

// The first product the selection names twice: the window lists each product once.
std::optional<std::int32_t> repeatedProduct(const std::vector<std::int32_t>& keys) {
    std::set<std::int32_t> seen;
    for (std::int32_t key : keys)
        if (!seen.insert(key).second) return key;
    return std::nullopt;
}

// The product as the user knows it: its name and key, or its number.
std::string productName(db::Connection* conn, std::int32_t stockId) {
    const std::string product = "StockID=" + std::to_string(stockId);
    const std::string item = core::lookupField(conn, "Item", "tvStock", product).textOr("");
    const std::string key = core::lookupField(conn, "Key", "tvStock", product).textOr("");
    if (item.empty() && key.empty()) return std::to_string(stockId);
    if (item.empty() || key.empty()) return item + key;
    return item + " (" + key + ")";
}

}  // namespace

void supplierReorder(core::ClsMain& self) {
    db::Connection* conn = core::hostConnection();
    std::string keyField;
    attempt(Name, [&] { keyField = core::getModuleFieldName(conn, self.moduleId()); });
    if (keyField.empty()) {
        // The host's next call brings stock IDs in the selection.
        attempt(Name, [&] {
            core::requireConnection(conn).execute("UPDATE engModules SET FieldName='StockID' WHERE ModuleID=" +
                                                  std::to_string(self.moduleId()));
        });
        return;
    }
    const auto pieces = checkedPieces(core::threadState().allIds);
    if (!pieces) return;
    if (const auto repeated = repeatedProduct(pieces->keys)) {
        ui::inform("El producto " + productName(conn, *repeated) +
                       " está seleccionado más de una vez; selecciónelo una sola vez.",
                   Caption);
        return;
    }

    if (conn) {
        attempt(Name, [&] { conn->execute("DELETE FROM tvSupplierReorder WHERE StockID is not null"); });
        for (std::int32_t stockId : pieces->keys)
            if (addProduct(*conn, stockId) == Outcome::NoQuantityColumn) return;
    }

    if (!pieces->lastPieceEmpty) {
        const auto& window = supplierReorderWindow();
        window->HostForm = self.frmTV();
        // Orders made from the stock grid belong to no client order, whatever client order an
        // earlier showing of the window was given.
        window->ClientOrderID = 0;
        try {
            window->show(ui::Modality::Modeless);
        } catch (const std::exception& failure) {
            ui::inform("No se pudo abrir la ventana de productos por ordenar.\n" + automation::describeFailure(failure),
                       Caption);
            return;
        }
    }
    self.setRefreshGrid(true);
}

void openSupplierReorder(core::ClsMain& self) {
    const auto& window = supplierReorderWindow();
    window->HostForm = self.frmTV();
    window->ClientOrderID = self.clientOrderId();
    window->show(ui::Modality::Modeless);
}

}  // namespace operations
