#pragma once
// frmCFDMessage: a message the CFDI account service pushes to the account's user, with one
// button per possible answer; the pressed button's answer goes back to the service.

#include <cstdint>
#include <string>

#include "platform/ui/form.h"

namespace cfdi {

class FrmCFDMessage final : public ui::Form {
public:
    FrmCFDMessage();

    // Inputs, set before the window is shown.
    std::string title;
    std::string body;
    // Entries separated by ";", each a caption, "," and the value sent (the caption when empty).
    std::string responseOptions;
    std::int32_t messageId = 0;

    // The buttons of the answers, in the order given: "PushButton(0)" to "PushButton(3)".
    static std::string buttonName(int index);
    void pushButtonClick(int index);

protected:
    void createControls() override;
    void onLoad() override;
};

// Fills the window, shows it modally and unloads it afterwards.
void showPushedMessage(std::int32_t messageId, const std::string& title, const std::string& body,
                       const std::string& responseOptions);

}  // namespace cfdi
