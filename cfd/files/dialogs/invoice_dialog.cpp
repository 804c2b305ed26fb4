#include "cfd/files/dialogs/invoice_dialog.h"

#include <string>

namespace cfd::dialogs {

namespace {

constexpr int ButtonLeft = 1080;
constexpr int ButtonWidth = 3600;
constexpr int ButtonHeight = 600;
constexpr std::size_t CaptionWidth = 24;

// The caption sits beside the button's icon: two blanks before it, blanks after it up to a
// common width, so that the four captions line up.
std::string besideIcon(const char* caption) {
    std::string text = std::string("  ") + caption;
    if (text.size() < CaptionWidth) text.append(CaptionWidth - text.size(), ' ');
    return text;
}

}  // namespace

FrmCFDInvoice::FrmCFDInvoice() : ui::Form("frmCFDInvoice") { setCaption("Herramienta"); }

void FrmCFDInvoice::createControls() {
    resize(5100, 4305);
    add<ui::Label>("ModuleTitle");
    add<ui::Label>("lblTitle").setCaption("Emisión de comprobante fiscal");

    addActionButton("cmdPreview", "Previsualizar", "Preview", 960);
    addActionButton("cmdPrint", "Imprimir", "Print", 1620);
    addActionButton("cmdSendMail", "Enviar por mail", "SendMail", 2280);

    // Set apart from the three actions by a gap.
    auto& leave = add<ui::Button>("cmdCancel");
    leave.setCaption(besideIcon("Salir"));
    leave.setCancel(true);
    leave.setLeft(ButtonLeft);
    leave.setTop(3300);
    leave.setWidth(ButtonWidth);
    leave.setHeight(ButtonHeight);
    leave.onClick = [this] { hide(); };
}

void FrmCFDInvoice::addActionButton(const char* name, const char* caption, const char* action, int top) {
    auto& button = add<ui::Button>(name);
    button.setCaption(besideIcon(caption));
    button.setLeft(ButtonLeft);
    button.setTop(top);
    button.setWidth(ButtonWidth);
    button.setHeight(ButtonHeight);
    button.onClick = [this, action] {
        Action = action;
        hide();
    };
}

void FrmCFDInvoice::onActivate() { Action.clear(); }

}  // namespace cfd::dialogs
