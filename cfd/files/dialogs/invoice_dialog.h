#pragma once
// frmCFDInvoice: asks what to do with a stamped document. The caller shows the window modally
// and reads Action: "Preview", "Print" or "SendMail", or an empty text when the user left with
// "Salir" or the close box.

#include <string>

#include "platform/ui/form.h"

namespace cfd::dialogs {

class FrmCFDInvoice : public ui::Form {
public:
    FrmCFDInvoice();

    // Empty at the start of every display, also when the window was used before.
    std::string Action;

protected:
    void createControls() override;
    void onActivate() override;

private:
    void addActionButton(const char* name, const char* caption, const char* action, int top);
};

}  // namespace cfd::dialogs
