#pragma once
// frmSupplierReorder ("Productos por ordenar"): the products to order in an editable grid; the
// user corrects quantities, chooses a supplier for every row and deletes rows, and "Generar
// Compras" makes one purchase order per supplier and asks the host to open each one. The window
// is not modal: its button does its work after the operation that showed it has returned, on the
// connection the thread has at that moment.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "operations/products.h"
#include "platform/automation/object.h"
#include "platform/ui/form.h"

namespace operations {

class SupplierReorderForm : public ui::Form {
public:
    SupplierReorderForm() : Form("frmSupplierReorder") {}

    // The host's main form, called back with OpenDocument("SupplierOrder", id).
    automation::ObjectRef HostForm;
    // The client order the purchase orders are linked to; 0: none.
    std::int32_t ClientOrderID = 0;

    // The window's rows, created on first use; kept while the window is closed.
    ClsProducts& products();

protected:
    void createControls() override;
    void onLoad() override;

private:
    void loadSupplierList();
    // Puts the products back into the grid: row i shows the i-th product.
    void fetchRows();
    void rowChanged(int row);
    // A row added with a StockID that names no product of the stock is taken back, with a word.
    void rowAdded(int row);
    static bool isStockProduct(std::int32_t stockId);
    // An added row's product as the stock holds it: its description, family and group, and
    // the supplier of its first link when the row names none.
    void describeAdded(ClsProduct& product, int row);
    // The rows whose product has no price with the supplier chosen, as the clerk reads them.
    std::string unpricedRows(db::Connection& conn);
    // Rows at quantity 0 are never ordered: when some are, the clerk says whether the others go
    // out without them; false when nothing is to be ordered.
    static bool rowsAtZeroLeftOut(const std::vector<std::shared_ptr<ClsProduct>>& list);
    void rowDeleted(int row);
    void generate();
    void writeRow(ClsProduct& product, int row);

    std::shared_ptr<ClsProducts> products_;
};

// The thread's one reorder window: created when first needed and never released, so that it
// keeps its host form and its rows between showings.
const std::shared_ptr<SupplierReorderForm>& supplierReorderWindow();

}  // namespace operations
