#include "cfdi/pushed_message.h"

#include <algorithm>
#include <exception>

#include "cfdi/account_service.h"
#include "cfdi/service_config.h"
#include "cfdi/thread_state.h"
#include "platform/automation/clerk_words.h"
#include "platform/automation/error.h"
#include "platform/http/form.h"
#include "platform/ui/controls.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui.h"

namespace cfdi {

namespace {
constexpr int ButtonCount = 4;
constexpr int ButtonWidth = 1215, ButtonGap = 120, RightEdge = 6000, ButtonTop = 2400;
}  // namespace

FrmCFDMessage::FrmCFDMessage() : ui::Form("frmCFDMessage") {}

std::string FrmCFDMessage::buttonName(int index) { return "PushButton(" + std::to_string(index) + ")"; }

void FrmCFDMessage::createControls() {
    add<ui::Label>("lblMessageBody");
    for (int i = 0; i < ButtonCount; ++i) {
        auto& button = add<ui::Button>(buttonName(i));
        button.setVisible(false);
        button.setTop(ButtonTop);
        button.setWidth(ButtonWidth);
        button.onClick = [this, i] { pushButtonClick(i); };
    }
}

void FrmCFDMessage::onLoad() {
    setCaption(title);
    label("lblMessageBody").setCaption(body);
    std::string rest = responseOptions;
    int index = -1;
    do {
        const auto semicolon = rest.find(';');
        const std::string entry = rest.substr(0, semicolon);
        rest = semicolon == std::string::npos ? std::string() : rest.substr(semicolon + 1);
        // The window has four buttons; answers beyond them cannot be offered.
        if (++index >= ButtonCount) break;
        const auto comma = entry.find(',');
        auto& button = this->button(buttonName(index));
        button.setCaption(entry.substr(0, comma));
        button.setTag(comma == std::string::npos ? std::string() : entry.substr(comma + 1));
        button.setVisible(true);
    } while (!rest.empty());
    // The answers read left to right in the order given, flush with the right edge; the first
    // is the one Enter gives, and shows it.
    const int shown = std::min(index + 1, ButtonCount);
    for (int i = 0; i < shown; ++i)
        button(buttonName(i)).setLeft(RightEdge - (shown - i) * ButtonWidth - (shown - 1 - i) * ButtonGap);
    button(buttonName(0)).setDefault(true);
}

void FrmCFDMessage::pushButtonClick(int index) {
    try {
        const auto& button = this->button(buttonName(index));
        const std::string answer = button.tag().empty() ? button.caption() : button.tag();
        ui::doEvents();
        // This page has no fallback address.
        const std::string reply =
            postForm(service_config::value(service_config::AccountServiceAddress) +
                     "/CFDResponseMessage.aspx?MessageID=" + http::encodeFormValue(std::to_string(messageId)) +
                     "&BusinessEntityID=" + http::encodeFormValue(std::to_string(hostContext().cfdiBusinessEntityId)) +
                     "&Response=" + http::encodeFormValue(answer));
        if (!reply.empty()) ui::messageBox(reply, ui::Buttons::OK, ui::Icon::Information, "Error");
        hide();
        ui::doEvents();
    } catch (const std::exception& e) {
        ui::messageBox(automation::clerkWords(e), ui::Buttons::OK, ui::Icon::Information, "Mensaje CFDI");
    }
}

void showPushedMessage(std::int32_t messageId, const std::string& title, const std::string& body,
                       const std::string& responseOptions) {
    auto window = std::make_shared<FrmCFDMessage>();
    window->messageId = messageId;
    window->title = title;
    window->body = body;
    window->responseOptions = responseOptions;
    window->show(ui::Modality::Modal);
    window->unload();
}

}  // namespace cfdi
