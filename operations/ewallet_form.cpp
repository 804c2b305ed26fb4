#include "operations/ewallet_form.h"

#include "platform/ui/message_box.h"

namespace operations {

namespace {
constexpr const char* Title = "Monedero electrónico";
}

void EWalletForm::createControls() {
    setCaption("Añadir/Quitar puntos Monedero electrónico");
    add<ui::Label>("Label1").setCaption("Acción");
    add<ui::ComboBox>("cboDebitCredit").setListOnly(true);
    add<ui::Label>("Label2").setCaption("Puntos");
    auto& points = add<ui::TextBox>("txtAmount");
    points.setText("0");
    points.setTakesNumber(true);
    points.onGotFocus = [this] { textBox("txtAmount").selectAll(); };
    add<ui::Label>("Label3").setCaption("Descripción");
    add<ui::TextBox>("Text2");
    addOkCancel([this] { confirm(); });
    setTabOrder({"cboDebitCredit", "txtAmount", "Text2", "cmdOK", "cmdCancel"});
}

void EWalletForm::onLoad() {
    Cancelled = true;
    auto& action = comboBox("cboDebitCredit");
    action.addItem("Añadir puntos", std::int32_t{1});
    action.addItem("Quitar puntos", std::int32_t{-1});
    action.setListIndex(0);
}

void EWalletForm::onActivate() { comboBox("cboDebitCredit").setFocus(); }

void EWalletForm::confirm() {
    const double points = textBox("txtAmount").number().value_or(0);
    if (points <= 0) {
        ui::inform("Tiene que asignar una cantidad de puntos", Title);
        textBox("txtAmount").setFocus();
        return;
    }
    // The action is read from the entry chosen, never from its place: a list left without one
    // removes no points.
    auto& action = comboBox("cboDebitCredit");
    if (action.listIndex() < 0) {
        ui::inform("Tiene que especificar la acción", Title);
        action.setFocus();
        return;
    }
    DebitCreditCoef = action.selectedData().toLong() == 1 ? 1 : -1;
    Amount = points;
    Description = textBox("Text2").text();
    Cancelled = false;
    hide();
}

}  // namespace operations
