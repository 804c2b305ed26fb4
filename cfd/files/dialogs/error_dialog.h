#pragma once
// frmCFDError: shows a stored CFD error text in a resizable window. The caller sets the caption
// of txtmsg and shows the window modally; nothing is read back.

#include "platform/ui/form.h"

namespace cfd::dialogs {

class FrmCFDError : public ui::Form {
public:
    FrmCFDError();

protected:
    void createControls() override;
    void onResize() override;
};

}  // namespace cfd::dialogs
