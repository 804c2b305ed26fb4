#include "operations/price_change_form.h"

#include <string>

#include "operations/price_rounding.h"
#include "operations/price_types.h"
#include "platform/ui/message_box.h"

namespace operations {

namespace {
constexpr const char* Title = "Cambio masivo de precios";
}

void PriceChangeForm::createControls() {
    setCaption(Title);
    add<ui::Label>("Label4").setCaption("Esta formula se aplicara a los productos seleccionados");
    // The formula's line names its two fields by signs alone ("X", "%"): read out, they need names.
    auto& priceType = add<ui::ComboBox>("cboPriceType");
    priceType.setListOnly(true);
    priceType.setAccessibleName("Precio");
    add<ui::Label>("Label3").setCaption("X");
    auto& percentage = add<ui::TextBox>("txtPricePerc");
    percentage.setText("100");
    percentage.setAccessibleName("Porcentaje");
    percentage.setTakesNumber(true);
    add<ui::Label>("Label1").setCaption("%");
    add<ui::Label>("Label2").setCaption("Redondeo");
    add<ui::ComboBox>("cboRoundPrice").setListOnly(true);
    addOkCancel([this] { confirm(); });
    setTabOrder({"txtPricePerc", "cboPriceType", "cmdOK", "cmdCancel", "cboRoundPrice"});
}

void PriceChangeForm::onLoad() {
    Cancelled = true;
    auto& types = comboBox("cboPriceType");
    for (const auto& type : priceTypes()) types.addItem(std::string(type.entry));
    types.setListIndex(0);
    auto& modes = comboBox("cboRoundPrice");
    for (auto mode : roundingModes()) modes.addItem(std::string(mode));
    modes.setListIndex(0);
}

void PriceChangeForm::onActivate() { textBox("txtPricePerc").setFocus(); }

void PriceChangeForm::confirm() {
    if (textBox("txtPricePerc").number().value_or(0) <= 0) {
        ui::inform("Tiene que especificar un porcentage", Title);
        textBox("txtPricePerc").setFocus();
        return;
    }
    // Which price changes and how it is rounded are never guessed from a list left without entry.
    for (const auto& [list, what] : {std::pair{"cboPriceType", "el precio"}, std::pair{"cboRoundPrice", "el redondeo"}})
        if (comboBox(list).listIndex() < 0) {
            ui::inform(std::string("Tiene que especificar ") + what, Title);
            comboBox(list).setFocus();
            return;
        }
    Cancelled = false;
    hide();
}

}  // namespace operations
