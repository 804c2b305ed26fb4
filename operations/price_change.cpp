#include "operations/price_change.h"

#include <string>

#include "core/cls_main.h"
#include "core/data_access.h"
#include "core/diagnostics.h"
#include "core/selection.h"
#include "core/thread_state.h"
#include "core/to_number.h"
#include "operations/price_change_form.h"
#include "operations/price_rounding.h"
#include "operations/price_types.h"
#include "operations/selection.h"
#include "operations/steps.h"
#include "platform/ui/message_box.h"

namespace operations {

namespace {

using automation::Variant;

constexpr const char* Name = "ProductPriceChange";
constexpr const char* Title = "Cambio masivo de precios";

struct Change {
    const PriceType* type;
    float percentage;
    std::string rounding;
};

// The product's new price, or nothing when it has no price (or no VAT rate where one is needed)
// or the rounding would make the price negative: that product keeps its price.
void changePrice(db::Connection& conn, db::Recordset& product, const Change& change) {
    const Variant price = product.value(change.type->column);
    if (price.isNull()) return;
    double factor = 1;
    if (core::isSwitchOn(core::getParameter(&conn, change.type->vatSetting))) {
        const Variant vat = product.value("VATPerc");
        if (vat.isNull()) return;
        factor = (100 + vat.toDouble()) / 100;
    }
    const double working = price.toDouble() * factor;
    const double rounded = roundPrice(working * static_cast<double>(change.percentage) / 100, change.rounding);
    if (rounded < 0) {
        core::logSkippedFailure(Name, "StockID " + product.value("StockID").textOr() + ": the rounded price " +
                                          std::to_string(rounded) + " is negative; the price is left as it was");
        return;
    }
    product.setValue(change.type->column, rounded / factor);
    product.update();
}

}  // namespace

void productPriceChange(core::ClsMain& self) {
    const std::string allIds = core::threadState().allIds;
    if (allIds.find_first_not_of(" \t") == std::string::npos) {
        ui::inform("Tiene que seleccionar un producto en la lista", Title);
        return;
    }
    const auto products = checkedSelection(allIds);
    if (!products) return;

    auto dialog = ui::defaultInstance<PriceChangeForm>();
    attempt(Name, [&] { dialog->show(ui::Modality::Modal); });
    if (dialog->Cancelled) {
        attempt(Name, [&] { dialog->unload(); });
        return;
    }

    Change change{nullptr, 0, {}};
    attempt(Name, [&] {
        change.percentage = static_cast<float>(core::toNumber(Variant(dialog->textBox("txtPricePerc").text())));
        change.type = priceType(dialog->comboBox("cboPriceType").text());
        change.rounding = dialog->comboBox("cboRoundPrice").text();
    });

    db::Connection* conn = core::hostConnection();
    db::RecordsetRef rows;
    if (change.type && !products->empty() && attempt(Name, [&] {
            rows = core::requireConnection(conn).openRecordset(
                "SELECT * FROM tvStock WHERE StockID IN (" + core::joinSelection(*products) + ")",
                db::CursorKind::ForwardOnly, db::LockKind::Optimistic);
        })) {
        for (; !rows->eof(); rows->moveNext()) {
            if (!attempt(Name, [&] { changePrice(*conn, *rows, change); }))
                attempt(Name, [&] { rows->cancelUpdate(); });
        }
        attempt(Name, [&] { rows->close(); });
    }
    ui::inform("Cambios aplicados con éxito", Title);
    self.setRefreshGrid(true);
    attempt(Name, [&] { dialog->unload(); });
}

}  // namespace operations
