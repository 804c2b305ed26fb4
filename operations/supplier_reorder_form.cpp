#include "operations/supplier_reorder_form.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/data_access.h"
#include "core/diagnostics.h"
#include "core/held_messages.h"
#include "core/thread_state.h"
#include "core/to_number.h"
#include "operations/purchase_orders.h"
#include "platform/automation/clerk_words.h"
#include "platform/automation/error.h"
#include "platform/db/connection.h"
#include "platform/ui/message_box.h"

namespace operations {

namespace {

using automation::Variant;

constexpr const char* Caption = "Productos por ordenar";
constexpr const char* OrderTitle = "Orden de compra";
constexpr const char* Grid = "jgdItems";

// The window's handlers run from the message loop, long after the operation that showed the
// window returned: nobody is there to receive an error, so it is shown to the user instead.
void reportingErrors(const char* title, const std::function<void()>& handler) {
    try {
        handler();
    } catch (const std::exception& failure) {
        ui::inform(automation::clerkWords(failure), title);
    }
}

}  // namespace

ClsProducts& SupplierReorderForm::products() {
    if (!products_) products_ = std::make_shared<ClsProducts>();
    return *products_;
}

void SupplierReorderForm::createControls() {
    setCaption(Caption);
    auto& grid = add<ui::Grid>(Grid);
    // A row added in the grid names its product before anything else: an order line needs one.
    grid.addColumn({"StockID", "StockID", false, {}, true});
    grid.addColumn({"Familly", "Familia", false, {}});
    grid.addColumn({"Group", "Grupo", false, {}});
    grid.addColumn({"Item", "Producto", false, {}});
    grid.addColumn({"QtyToOrder", "Cantidad", true, {}, false, true});
    grid.addColumn({"SupplierID", "Proveedor", true, {}});
    grid.setAllowAddNew(true);
    grid.setAllowDelete(true);
    grid.onCellChanged = [this](int row, int) { reportingErrors(Caption, [&] { rowChanged(row); }); };
    grid.onRowAdded = [this](int row) { reportingErrors(Caption, [&] { rowAdded(row); }); };
    grid.onRowDeleted = [this](int row) { reportingErrors(Caption, [&] { rowDeleted(row); }); };
    auto& generate = add<ui::Button>("cmdGenerate");
    generate.setCaption("Generar Compras");
    generate.onClick = [this] { this->generate(); };
}

void SupplierReorderForm::onLoad() {
    loadSupplierList();
    products().loadReorder(core::requireConnection(core::hostConnection()));
    fetchRows();
}

void SupplierReorderForm::loadSupplierList() {
    auto& suppliers = grid(Grid).column(grid(Grid).columnIndex("SupplierID")).valueList;
    auto rows = core::requireConnection(core::hostConnection())
                    .openRecordset("SELECT SupplierID, Supplier FROM  tvSuppliers WHERE Deleted=0");
    for (; !rows->eof(); rows->moveNext())
        suppliers.emplace_back(rows->value("SupplierID"), rows->value("Supplier").textOr());
    rows->close();
}

void SupplierReorderForm::fetchRows() {
    auto& grid = this->grid(Grid);
    const auto list = products().all();
    grid.clearRows();
    grid.setRowCount(static_cast<int>(list.size()));
    for (int row = 0; row < grid.rowCount(); ++row)
        for (int column = 0; column < grid.columnCount(); ++column) {
            try {
                grid.setCell(row, column, list[row]->value(Variant(grid.column(column).key)));
            } catch (const std::exception& failure) {
                core::logSkippedFailure(name(), failure);
            }
        }
}

void SupplierReorderForm::writeRow(ClsProduct& product, int row) {
    auto& grid = this->grid(Grid);
    for (int column = 0; column < grid.columnCount(); ++column)
        product.setValue(Variant(grid.column(column).key), grid.cell(row, column));
}

void SupplierReorderForm::rowChanged(int row) {
    if (grid(Grid).rowCount() < 1) return;
    if (auto product = products().item(Variant(row + 1))) writeRow(*product, row);
}

void SupplierReorderForm::rowAdded(int row) {
    std::string key = "IDNew";
    auto product = products().add(key);
    writeRow(*product, row);
    if (isStockProduct(product->StockID)) return describeAdded(*product, row);
    const std::string typed = grid(Grid).cell(row, "StockID").textOr();
    products().remove(Variant(key));
    grid(Grid).removeRow(row);
    ui::inform("No hay ningún producto número " + typed +
                   " en el inventario: la fila no se agregó. Escriba en la fila nueva el número de un producto del "
                   "inventario.",
               Caption);
}

bool SupplierReorderForm::isStockProduct(std::int32_t stockId) {
    if (stockId <= 0) return false;
    auto& conn = core::requireConnection(core::hostConnection());
    return !core::lookupField(&conn, "StockID", "tvStock", "StockID=" + std::to_string(stockId)).isEmptyOrNull();
}

void SupplierReorderForm::describeAdded(ClsProduct& product, int row) {
    auto& conn = core::requireConnection(core::hostConnection());
    const std::string stockId = std::to_string(product.StockID);
    auto stock = conn.openRecordset("SELECT * FROM tvStock WHERE StockID=" + stockId);
    std::vector<std::pair<const char*, Variant>> values;
    if (!stock->eof())
        for (const char* column : {"Familly", "Group", "Item"}) values.emplace_back(column, stock->value(column));
    stock->close();
    if (product.SupplierID == 0) {
        const Variant supplier = core::lookupField(&conn, "SupplierID", "tvStockSupplier", "StockID=" + stockId);
        if (!supplier.isEmptyOrNull()) values.emplace_back("SupplierID", supplier);
    }
    auto& grid = this->grid(Grid);
    for (const auto& [column, value] : values) {
        product.setValue(Variant(column), value);
        grid.setCell(row, grid.columnIndex(column), value);
    }
}

std::string SupplierReorderForm::unpricedRows(db::Connection& conn) {
    const auto& suppliers = grid(Grid).column(grid(Grid).columnIndex("SupplierID")).valueList;
    std::string rows;
    for (const auto& product : products().all()) {
        if (product->QtyToOrder <= 0) continue;  // not ordered
        const Variant price =
            core::lookupField(&conn, "CostPrice", "tvStockSupplier",
                              "SupplierID=" + std::to_string(product->SupplierID) +
                                  " AND StockID=" + std::to_string(product->StockID));
        if (!price.isEmptyOrNull() && core::toNumber(price) > 0) continue;
        std::string supplier = std::to_string(product->SupplierID);
        for (const auto& [value, text] : suppliers)
            if (value.isNumeric() && value.toLong() == product->SupplierID) supplier = text;
        rows += "\n" + (product->Item.empty() ? "el producto número " + std::to_string(product->StockID) : product->Item) + " (" +
                supplier + ")";
    }
    return rows;
}

bool SupplierReorderForm::rowsAtZeroLeftOut(const std::vector<std::shared_ptr<ClsProduct>>& list) {
    std::vector<std::string> rows;
    for (std::size_t row = 0; row < list.size(); ++row)
        if (list[row]->QtyToOrder <= 0) rows.push_back(std::to_string(row + 1));
    if (rows.empty()) return true;
    if (rows.size() == list.size()) {
        ui::inform("Ninguna fila tiene cantidad que pedir: escriba la cantidad de cada producto en la columna "
                   "Cantidad. No se generó ninguna compra.",
                   OrderTitle);
        return false;
    }
    std::string named;
    for (std::size_t i = 0; i < rows.size(); ++i)
        named += (i == 0 ? "" : i + 1 == rows.size() ? " y " : ", ") + rows[i];
    return ui::askYesNo((rows.size() == 1 ? "La fila " + named + " tiene" : "Las filas " + named + " tienen") +
                            " cantidad 0 y no se pedirá" + (rows.size() == 1 ? "" : "n") +
                            ".\n¿Generar las compras de las demás filas?",
                        OrderTitle);
}

void SupplierReorderForm::rowDeleted(int row) { products().remove(Variant(row + 1)); }

void SupplierReorderForm::generate() {
    ClsDocuments orders;
    bool saved = false;
    reportingErrors(OrderTitle, [&] {
        // What the clerk typed into the grid is checked as typed, before the rows are shown
        // again from the list.
        if (!typedTextsTaken(OrderTitle)) return;
        fetchRows();
        if (grid(Grid).rowCount() < 1) {
            unload();
            return;
        }
        const auto list = products().all();
        for (std::size_t row = 0; row < list.size(); ++row) {
            const auto& product = list[row];
            // An order line always names its product.
            if (product->StockID == 0) {
                ui::inform("La fila " + std::to_string(row + 1) +
                               " no tiene producto: bórrela y agregue el producto en la fila nueva.",
                           OrderTitle);
                return;
            }
            if (product->SupplierID == 0) {
                ui::inform("Falta asignar proveedores", OrderTitle);
                return;
            }
        }
        if (!rowsAtZeroLeftOut(list)) return;
        for (const auto& product : list) {
            if (product->QtyToOrder <= 0) continue;
            auto order = orders.addEdit(product->SupplierID);
            order->SupplierID = product->SupplierID;
            auto line = order->items()->add("ID" + std::to_string(product->StockID));
            line->StockID = product->StockID;
            line->Quantity = product->QtyToOrder;
            line->Description = product->Item;
        }
        orders.ClientOrderID = ClientOrderID;
        db::Connection& conn = core::requireConnection(core::hostConnection());
        // An order line is priced from its supplier's list: one without a price there goes out
        // at 0 only when the clerk says so.
        if (const std::string unpriced = unpricedRows(conn);
            !unpriced.empty() &&
            !ui::askYesNo("Estos productos no tienen precio con el proveedor elegido y se pedirían a precio 0:" +
                              unpriced + "\n¿Generar las compras así?",
                          OrderTitle))
            return;
        // All the orders of one click, or none: after a failure the user can correct the rows and
        // click again without finding half of the orders written twice.
        // Declared first, so it shows its boxes after the transaction has ended.
        core::HeldMessages held;
        db::Transaction transaction(conn);
        orders.generate(conn);
        transaction.commit();
        saved = true;
    });
    if (!saved) return;
    // The orders are written: the window closes even when the host cannot open one of them.
    reportingErrors(OrderTitle, [&] {
        for (const auto& order : orders.all())
            automation::callByName(Variant(HostForm), "OpenDocument",
                                   {Variant("SupplierOrder"), Variant(order->DocumentID)});
    });
    unload();
}

const std::shared_ptr<SupplierReorderForm>& supplierReorderWindow() {
    thread_local std::shared_ptr<SupplierReorderForm> window;
    if (!window) window = std::make_shared<SupplierReorderForm>();
    return window;
}

}  // namespace operations
