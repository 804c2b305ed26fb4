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
#include "operations/all_or_nothing.h"
#include "operations/selection.h"
#include "operations/steps.h"
#include "operations/supplier_reorder_form.h"
#include "platform/automation/clerk_words.h"
#include "platform/automation/error.h"
#include "platform/ui/message_box.h"

namespace operations {

namespace {

using automation::Variant;

constexpr const char* Name = "SupplierReorder";
constexpr const char* Caption = "Productos por ordenar";

enum class Outcome { Added, NoQuantityColumn };

// The product's row of the work table: its quantity to order and, when it has supplier links,
// the supplier of the first one. Raises when a row cannot be read or written.
Outcome addProduct(db::Connection& conn, std::int32_t stockId) {
    const std::string product = "StockID=" + std::to_string(stockId);
    auto result = conn.openRecordset("SELECT * FROM [Q-List Supplier Reorder] WHERE " + product);
    if (!core::recordsetHasField("QtyToOrder", result.get())) {
        ui::inform("No existe el campo 'QtyToOrder' en la consulta 'Q-List Supplier Reorder'", core::componentName());
        return Outcome::NoQuantityColumn;
    }
    if (!result->eof()) {
        auto row = conn.openRecordset("SELECT * FROM tvSupplierReorder", db::CursorKind::ForwardOnly,
                                      db::LockKind::Optimistic);
        row->addNew();
        std::vector<Field> fields{{"StockID", result->value("StockID")}, {"QtyToOrder", result->value("QtyToOrder")}};
        const double links = core::toNumber(
            core::lookupField(&conn, "count(SupplierID) as NbrSuppliers", "tvStockSupplier", product));
        if (links >= 1)
            fields.push_back(
                {"SupplierID", core::toNumber(core::lookupField(&conn, "SupplierID", "tvStockSupplier", product))});
        writeRow(*row, fields);
        row->update();
        row->close();
    }
    result->close();
    return Outcome::Added;
}

// The work table refilled with the selected products, all of them or none; false when it was
// not (a failure is shown, the table keeps what it held) or the reorder query lacks the quantity.
bool refillWorkTable(db::Connection* conn, const std::vector<std::int32_t>& products) {
    bool noQuantity = false;
    const bool written = writeAllOrNothing(
        conn, Caption,
        [&](db::Connection& host) {
            host.execute("DELETE FROM tvSupplierReorder WHERE StockID is not null");
            for (std::int32_t stockId : products) {
                if (addProduct(host, stockId) == Outcome::NoQuantityColumn) {
                    noQuantity = true;
                    return;
                }
            }
        },
        "No se pudo preparar la lista de productos por ordenar; no cambió nada.\n");
    return written && !noQuantity;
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

    if (conn && !refillWorkTable(conn, pieces->keys)) return;

    if (!pieces->lastPieceEmpty) {
        const auto& window = supplierReorderWindow();
        window->HostForm = self.frmTV();
        // Orders made from the stock grid belong to no client order, whatever client order an
        // earlier showing of the window was given.
        window->ClientOrderID = 0;
        try {
            window->show(ui::Modality::Modeless);
        } catch (const std::exception& failure) {
            ui::inform("No se pudo abrir la ventana de productos por ordenar.\n" + automation::clerkWords(failure),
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
