#include "cfd/files/dialogs/document_type_dialog.h"

#include "platform/ui/message_box.h"

namespace cfd::dialogs {

FrmCFDDocumentType::FrmCFDDocumentType() : ui::Form("frmCFDDocumentType") {
    setCaption("Documento");
    setBackColor(ui::White);
}

void FrmCFDDocumentType::createControls() {
    resize(4875, 1875);
    add<ui::Label>("Label1").setCaption("Escoga un documento en la lista:");
    add<ui::Label>("Label3").setCaption("Cuenta");
    add<ui::ComboBox>("cboDocumentType").setListOnly(true);
    // Cancel only hides the window: Cancelled keeps its value.
    addOkCancel([this] { cmdOK_Click(); });
}

void FrmCFDDocumentType::onLoad() { Cancelled = true; }

void FrmCFDDocumentType::cmdOK_Click() {
    if (comboBox("cboDocumentType").listIndex() == -1) {
        ui::inform("Tiene que escoger un documento en la lista", "Documento");
        return;
    }
    Cancelled = false;
    hide();
}

}  // namespace cfd::dialogs
