#pragma once
// frmCFDDocumentType: lets the user pick one entry of a list the caller fills (the print
// template to use when a document type has several). The caller adds the entries to
// cboDocumentType with their item data, selects one, shows the window modally and then reads
// Cancelled; when it is false the chosen entry is the list's selected one.

#include "platform/ui/form.h"

namespace cfd::dialogs {

class FrmCFDDocumentType : public ui::Form {
public:
    FrmCFDDocumentType();

    // True from the moment the window is loaded; false only after OK with an entry selected.
    bool Cancelled = true;

protected:
    void createControls() override;
    void onLoad() override;

private:
    void cmdOK_Click();
};

}  // namespace cfd::dialogs
