#include "operations/price_change.h"

#include <optional>
#include <string>
#include <vector>

#include "core/cls_main.h"
#include "core/data_access.h"
#include "core/selection.h"
#include "core/thread_state.h"
#include "operations/all_or_nothing.h"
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
    double percentage;
    std::string rounding;
};

// A product whose price was left as it was, and why.
struct Unchanged {
    std::string name;
    std::string reason;
};

constexpr std::size_t NamesListed = 5;

// The product's name as the user knows it: its item text, else its key, else its number.
std::string productName(const db::Recordset& product) {
    for (const char* column : {"Item", "Key", "StockID"}) {
        const std::string text = product.value(column).textOr("");
        if (!text.empty()) return text;
    }
    return "?";
}

// The product's new price, or why it keeps its price: no price, no VAT rate where one is
// needed, a rounding that would make the price negative, or a new price equal to the old.
std::optional<std::string> changePrice(db::Connection& conn, db::Recordset& product, const Change& change) {
    const Variant price = product.value(change.type->column);
    if (price.isNull()) return "sin precio";
    double factor = 1;
    if (core::isSwitchOn(core::getParameter(&conn, change.type->vatSetting))) {
        const Variant vat = product.value("VATPerc");
        if (vat.isNull()) return "sin tasa de IVA";
        factor = (100 + vat.toDouble()) / 100;
    }
    const double working = price.toDouble() * factor;
    const double rounded = roundPrice(working * change.percentage / 100, change.rounding);
    if (rounded < 0) return "el precio quedaría negativo";
    // The column keeps the price as its type stores it.
    if (rounded / factor == price.toDouble()) return "el precio queda igual";
    product.setValue(change.type->column, rounded / factor);
    product.update();
    return std::nullopt;
}

// Every selected product, in one transaction; the products left as they were are listed.
int changePrices(db::Connection& conn, const std::string& products, const Change& change,
                 std::vector<Unchanged>& unchanged) {
    int changed = 0;
    auto rows = conn.openRecordset("SELECT * FROM tvStock WHERE StockID IN (" + products + ")",
                                   db::CursorKind::ForwardOnly, db::LockKind::Optimistic);
    for (; !rows->eof(); rows->moveNext()) {
        if (const auto reason = changePrice(conn, *rows, change))
            unchanged.push_back({productName(*rows), *reason});
        else
            ++changed;
    }
    rows->close();
    return changed;
}

std::string productsWord(std::size_t count) { return std::to_string(count) + (count == 1 ? " producto" : " productos"); }

// Names the price that changed, so that the clerk sees which one the run took.
std::string outcome(std::string_view price, int changed, const std::vector<Unchanged>& unchanged) {
    std::string text = changed == 0 ? "No cambió ningún precio " + std::string(price) + "."
                                    : "Se cambió el precio " + std::string(price) + " de " +
                                          productsWord(static_cast<std::size_t>(changed)) + ".";
    if (unchanged.empty()) return text;
    text += "\n" + productsWord(unchanged.size()) + (unchanged.size() == 1 ? " quedó" : " quedaron") + " sin cambio:";
    for (std::size_t i = 0; i < unchanged.size() && i < NamesListed; ++i)
        text += "\n" + unchanged[i].name + " (" + unchanged[i].reason + ")";
    if (unchanged.size() > NamesListed) text += "\n...";
    return text;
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
        change.percentage = dialog->textBox("txtPricePerc").number().value_or(0);
        change.type = priceType(dialog->comboBox("cboPriceType").text());
        change.rounding = dialog->comboBox("cboRoundPrice").text();
    });

    int changed = 0;
    std::vector<Unchanged> unchanged;
    if (change.type && !products->empty() &&
        writeAllOrNothing(
            core::hostConnection(), Title,
            [&](db::Connection& conn) { changed = changePrices(conn, core::joinSelection(*products), change, unchanged); },
            "No se pudieron cambiar los precios; ningún precio cambió.\n")) {
        ui::inform(outcome(change.type->entry, changed, unchanged), Title);
        self.setRefreshGrid(true);
    }
    attempt(Name, [&] { dialog->unload(); });
}

}  // namespace operations
