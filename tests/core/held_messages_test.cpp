// Boxes raised while a write holds the database are shown once it is over.

#include "core/held_messages.h"

#include "platform/ui/message_box.h"
#include "tests/core/host_fixture.h"

namespace {

class HeldMessages : public coretest::HostTest {};

TEST_F(HeldMessages, InformingBoxesWaitForTheReleaseAndQuestionsDoNot) {
    const auto& levels = watchTransactionsAtMessages();
    ui->queue(ui::Answer::Yes);
    {
        core::HeldMessages held;
        db::Transaction transaction(*conn);
        ui::inform("primero", "A");
        EXPECT_TRUE(ui::askYesNo("¿seguir?", "B"));  // its answer is needed now
        {
            core::HeldMessages inner;  // a hold inside a hold hands its boxes to the outer one
            ui::messageBox("segundo", ui::Buttons::OK, ui::Icon::Critical, "C");
        }
        EXPECT_EQ(messageTexts(), std::vector<std::string>{"¿seguir?"});
        transaction.rollback();
        held.release();
        held.release();  // once only
    }
    EXPECT_EQ(messageTexts(), (std::vector<std::string>{"¿seguir?", "primero", "segundo"}));
    EXPECT_EQ(ui->messages()[2].icon, ui::Icon::Critical);
    EXPECT_EQ(ui->messages()[2].title, "C");
    EXPECT_EQ(levels, (std::vector<int>{1, 0, 0}));

    // The thread's presenter is back: boxes go out at once again.
    ui::inform("tercero", "A");
    EXPECT_EQ(ui->messages().size(), 4u);
}

TEST_F(HeldMessages, LeavingTheScopeReleases) {
    {
        core::HeldMessages held;
        ui::inform("al salir", "A");
        EXPECT_TRUE(ui->messages().empty());
    }
    EXPECT_EQ(messageTexts(), std::vector<std::string>{"al salir"});
}

}  // namespace
