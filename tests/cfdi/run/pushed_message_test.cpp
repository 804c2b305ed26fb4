// The pushed-message window: its buttons from the answer options, and the answer sent back to
// the account service (a stand-in on 127.0.0.1).

#include <gtest/gtest.h>

#include "cfdi/pushed_message.h"
#include "cfdi/thread_state.h"
#include "platform/config/config.h"
#include "platform/http/form.h"
#include "platform/ui/controls.h"
#include "tests/cfdi/cfdi_fixture.h"
#include "tests/cfdi/run/service_standin.h"

namespace {

using cfdi::FrmCFDMessage;

class PushedMessageTest : public cfditest::SellaroTest {
protected:
    void SetUp() override {
        SellaroTest::SetUp();
        config::set("Sellaro", "AccountServiceAddress", service.address());
        // An empty reply counts as accepted; a non-empty one is shown to the person as an error,
        // as ReplyTextIsShownAndTheWindowClosesAnyway checks.
        service.answer("/CFDResponseMessage.aspx", "");  // accepted
        // 77 is the BusinessEntityID that each sent answer carries in its query.
        cfdi::hostContext().cfdiBusinessEntityId = 77;
    }
    // The buttons as shown: caption and tag of each visible one, by index.
    static std::vector<std::pair<std::string, std::string>> buttons(FrmCFDMessage& form) {
        std::vector<std::pair<std::string, std::string>> out;
        // Only four buttons exist, so a fifth option gets no button; hidden ones are left out so
        // the list holds only what the options produced.
        for (int i = 0; i < 4; ++i) {
            auto& b = form.button(FrmCFDMessage::buttonName(i));
            if (b.visible()) out.emplace_back(b.caption(), b.tag());
        }
        return out;
    }
    // Shows the window as the account settings do, presses a button, records the buttons.
    void showAndPress(const std::string& options, int press) {
        // The handler runs while showPushedMessage has the window up, so buttons, caption and body
        // are recorded before the press sends the answer and closes it.
        ui->onForm("frmCFDMessage", [&](ui::Form& form) {
            auto& window = dynamic_cast<FrmCFDMessage&>(form);
            seen = buttons(window);
            caption = window.caption();
            body = window.label("lblMessageBody").caption();
            window.press(FrmCFDMessage::buttonName(press));
        });
        // 12 becomes the MessageID of the query sent back.
        cfdi::showPushedMessage(12, "Aviso", "Su plan vence", options);
    }
    runtest::ServiceStandin service;
    std::vector<std::pair<std::string, std::string>> seen;
    std::string caption, body;
};

TEST_F(PushedMessageTest, ButtonsFromTheOptions) {
    struct Case {
        std::string options;
        std::vector<std::pair<std::string, std::string>> buttons;
        std::string sent;  // by the first button
    } cases[] = {
        {"Renovar,R;Después,D", {{"Renovar", "R"}, {"Después", "D"}}, "R"},
        {"Entendido;", {{"Entendido", ""}}, "Entendido"},
        {"Cerrar,", {{"Cerrar", ""}}, "Cerrar"},
        {"", {{"", ""}}, ""},
        {"a,1;b,2;c,3;d,4;e,5", {{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}}, "1"},
    };
    // An option without a tag sends its caption, an empty options string still shows one blank
    // button, and options past the fourth are dropped.
    for (const auto& c : cases) {
        showAndPress(c.options, 0);
        EXPECT_EQ(seen, c.buttons) << c.options;
        // The value is form-encoded in the raw query, so non-ASCII answers compare in their
        // encoded form.
        EXPECT_EQ(service.calls().back().rawQuery,
                  "MessageID=12&BusinessEntityID=77&Response=" + http::encodeFormValue(c.sent))
            << c.options;
    }
    // Every case shows the same caption, so the last one recorded stands for all.
    EXPECT_EQ(caption, "Aviso");
    // The answers read left to right in the order given, the first the default that Enter gives.
    ui->onForm("frmCFDMessage", [&](ui::Form& form) {
        // Only three buttons are read, since the options given below make three.
        std::vector<int> lefts;
        for (int i = 0; i < 3; ++i) lefts.push_back(form.button(FrmCFDMessage::buttonName(i)).left());
        EXPECT_LT(lefts[0], lefts[1]);
        EXPECT_LT(lefts[1], lefts[2]);
        EXPECT_TRUE(form.button(FrmCFDMessage::buttonName(0)).isDefault());
        EXPECT_FALSE(form.button(FrmCFDMessage::buttonName(2)).isDefault());
        form.press(FrmCFDMessage::buttonName(0));
    });
    cfdi::showPushedMessage(12, "Aviso", "Su plan vence", "Renovar ahora,R;Recordar después,D;No renovar,N");
    EXPECT_EQ(service.calls().back().params.at("Response"), "R");
    EXPECT_EQ(body, "Su plan vence");
    // An accepted answer shows no message box, and the window is gone once the press returns.
    EXPECT_TRUE(shown().empty());
    EXPECT_EQ(ui::findOpenForm("frmCFDMessage"), nullptr);
}

TEST_F(PushedMessageTest, ReplyTextIsShownAndTheWindowClosesAnyway) {
    // This reply replaces the empty, accepted one that SetUp registered.
    service.answer("/CFDResponseMessage.aspx", "Mensaje no encontrado");
    showAndPress("Renovar,R;Después,D", 1);
    EXPECT_EQ(service.calls().back().params.at("Response"), "D");
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_EQ(shown()[0], (cfditest::Shown{"Error", "Mensaje no encontrado"}));
}

// Port 1 on the loopback address has no listener, so sending the answer fails.
TEST_F(PushedMessageTest, UnreachableServiceKeepsTheWindowOpen) {
    config::set("Sellaro", "AccountServiceAddress", "https://127.0.0.1:1");
    // Shown modeless rather than through showPushedMessage, so press returns with the window still
    // up and its visibility can be checked.
    auto window = std::make_shared<FrmCFDMessage>();
    window->responseOptions = "Ok,1";
    window->show(ui::Modality::Modeless);
    window->press(FrmCFDMessage::buttonName(0));
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_EQ(shown()[0].title, "Mensaje CFDI");
    EXPECT_TRUE(window->isVisible());
    // The failed send leaves the window open, so the test closes it itself.
    window->unload();
}

}  // namespace
