#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <thread>

#include "platform/ui/message_box.h"
#include "platform/ui/scripted_ui.h"
#include "tests/platform/ui/test_forms.h"

namespace {

using ui::Answer;
using ui::Buttons;
using ui::Icon;

class MessageBoxTest : public ui_test::ScriptedUiTest {};

TEST_F(MessageBoxTest, RecordsEveryBoxWithTextIconButtonsAndTitle) {
    screen->queue(Answer::Yes);
    ui::inform("Tiene que seleccionar un documento", "Mensaje de error");
    bool retry = ui::askYesNo("Desea reintentar?", "Error al generar la factura electrónica");
    ui::messageBox("Campo 'X' no encontrado", Buttons::OK, Icon::None, "Sellaro");

    EXPECT_TRUE(retry);
    auto shown = screen->messages();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].text, "Tiene que seleccionar un documento");
    EXPECT_EQ(shown[0].icon, Icon::Information);
    EXPECT_EQ(shown[0].buttons, Buttons::OK);
    EXPECT_EQ(shown[0].title, "Mensaje de error");
    EXPECT_EQ(shown[1].icon, Icon::Question);
    EXPECT_EQ(shown[1].buttons, Buttons::YesNo);
    EXPECT_EQ(shown[1].answer, Answer::Yes);
    EXPECT_EQ(shown[2].icon, Icon::None);
    EXPECT_EQ(shown[2].title, "Sellaro");
    EXPECT_EQ(screen->pendingAnswers(), 0u);
}

TEST_F(MessageBoxTest, AnswersFromTheQueueElseTheUnattendedAnswer) {
    struct Case {
        Buttons buttons;
        const char* queued;  // nullptr: queue empty
        Answer expected;
    };
    const Case cases[] = {
        {Buttons::OK, nullptr, Answer::OK},          {Buttons::YesNo, nullptr, Answer::No},
        {Buttons::OKCancel, nullptr, Answer::Cancel}, {Buttons::YesNo, "Yes", Answer::Yes},
        {Buttons::YesNo, "no", Answer::No},           {Buttons::OKCancel, "OK", Answer::OK},
        {Buttons::OKCancel, "CANCEL", Answer::Cancel}, {Buttons::OK, "ok", Answer::OK},
    };
    for (const auto& c : cases) {
        if (c.queued) screen->queue(c.queued);
        EXPECT_EQ(ui::messageBox("?", c.buttons), c.expected) << (c.queued ? c.queued : "(empty queue)");
    }
}

TEST_F(MessageBoxTest, AnOkBoxLeavesAnswersMeantForTheNextQuestion) {
    screen->queue("OK");
    screen->queue("Yes");
    ui::inform("uno", "t");  // takes the OK
    ui::inform("dos", "t");  // leaves the Yes
    EXPECT_EQ(screen->pendingAnswers(), 1u);
    EXPECT_TRUE(ui::askYesNo("?", "t"));
}

TEST_F(MessageBoxTest, AQueuedAnswerThatIsNotOneOfTheButtonsIsAScriptFault) {
    screen->queue("OK");
    EXPECT_THROW(ui::askYesNo("?", "t"), std::logic_error);
    screen->queue("Maybe");
    EXPECT_THROW(ui::messageBox("?", Buttons::OKCancel), std::logic_error);
}

TEST_F(MessageBoxTest, InputBoxTakesTypedTextAcceptsTheDefaultOrCancels) {
    screen->queue("ana@example.com");
    screen->queue("OK");
    screen->queue("Cancel");
    EXPECT_EQ(ui::inputBox("Email cliente", "Envio de comprobante", "old@example.com"), "ana@example.com");
    EXPECT_EQ(ui::inputBox("Email cliente", "Envio de comprobante", "old@example.com"), "old@example.com");
    EXPECT_EQ(ui::inputBox("Email cliente", "Envio de comprobante", "old@example.com"), std::nullopt);
    EXPECT_EQ(ui::inputBox("PAC", "PAC", "1"), std::nullopt);  // queue empty

    auto asked = screen->inputs();
    ASSERT_EQ(asked.size(), 4u);
    EXPECT_EQ(asked[0].prompt, "Email cliente");
    EXPECT_EQ(asked[0].title, "Envio de comprobante");
    EXPECT_EQ(asked[0].defaultText, "old@example.com");
    EXPECT_EQ(asked[0].answer, "ana@example.com");
    EXPECT_EQ(asked[3].answer, std::nullopt);
}

TEST(QueuedAnswersMode, PrintsOneLinePerBoxAndAnswersFromTheQueue) {
    std::ostringstream out;
    auto screen = std::make_shared<ui::ScriptedUi>(std::vector<std::string>{"Yes", "mail@example.com"}, &out);
    ui::installForThread(screen);
    EXPECT_TRUE(ui::askYesNo("No se pudo generar...\r\nDesea reintentar?", "Error"));
    EXPECT_EQ(ui::inputBox("Email cliente", "Envio", "a@b.c"), "mail@example.com");
    ui::messageBox("uno\ndos", Buttons::OK, Icon::Exclamation, "Aviso");
    EXPECT_FALSE(ui::askYesNo("Otra vez?", "Error"));
    ui::messageBox("plain", Buttons::OKCancel, Icon::Critical, "");
    ui::installForThread(nullptr);

    EXPECT_EQ(out.str(),
              "MSGBOX Error | question | No se pudo generar...\\nDesea reintentar?\n"
              "INPUTBOX Envio | Email cliente | a@b.c\n"
              "MSGBOX Aviso | exclamation | uno\\ndos\n"
              "MSGBOX Error | question | Otra vez?\n"
              "MSGBOX  | critical | plain\n");
}

TEST_F(MessageBoxTest, BusyPointerIsRecorded) {
    ui::setBusyPointer(true);
    EXPECT_TRUE(ui::busyPointer());
    ui::setBusyPointer(false);
    EXPECT_FALSE(ui::busyPointer());
    EXPECT_EQ(screen->busyPointerHistory(), (std::vector<bool>{true, false}));
}

TEST(Install, ThreadPresenterOverridesTheProcessOne) {
    ui::installForThread(nullptr);
    auto saved = ui::current();
    auto process = std::make_shared<ui::ScriptedUi>();
    auto mine = std::make_shared<ui::ScriptedUi>();
    ui::install(process);
    ui::installForThread(mine);

    ui::inform("here", "t");
    std::thread([] { ui::inform("there", "t"); }).join();

    ASSERT_EQ(mine->messages().size(), 1u);
    EXPECT_EQ(mine->messages()[0].text, "here");
    ASSERT_EQ(process->messages().size(), 1u);
    EXPECT_EQ(process->messages()[0].text, "there");

    ui::installForThread(nullptr);
    EXPECT_EQ(ui::current(), process);
    ui::install(saved);
}

}  // namespace
