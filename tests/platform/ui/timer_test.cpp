#include <gtest/gtest.h>

#include "platform/ui/form.h"
#include "tests/platform/ui/test_forms.h"

namespace {

using namespace std::chrono_literals;
using ui::Millis;
using ui_test::ProgressWindow;
using ui_test::WaitingWindow;

class TimerTest : public ui_test::ScriptedUiTest {};

TEST_F(TimerTest, AWaitingWindowEndsByItsTimerWithoutRealWaiting) {
    auto waiting = std::make_shared<WaitingWindow>();
    int reads = 0;
    waiting->status = [&] { return ++reads == 3 ? 3 : 2; };
    waiting->show(ui::Modality::Modal);

    EXPECT_EQ(waiting->polls, 3);
    EXPECT_TRUE(waiting->printed);
    EXPECT_FALSE(waiting->isLoaded());
    EXPECT_EQ(screen->clock().now(), Millis(15000));  // polls at 5, 10 and 15 s on the manual clock
    EXPECT_TRUE(screen->messages().empty());
}

TEST_F(TimerTest, AQuestionInsideATickIsAnsweredAndTheTimerStartsAgain) {
    screen->queue(ui::Answer::Yes);  // the second question finds the queue empty: No
    auto waiting = std::make_shared<WaitingWindow>();
    waiting->show(ui::Modality::Modal);

    EXPECT_EQ(waiting->polls, 20);
    EXPECT_FALSE(waiting->isLoaded());
    auto asked = screen->messages();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].buttons, ui::Buttons::YesNo);
    EXPECT_EQ(asked[0].icon, ui::Icon::Question);
    EXPECT_EQ(asked[0].answer, ui::Answer::Yes);
    EXPECT_EQ(asked[1].answer, ui::Answer::No);
    // Ten polls, the question one interval later, ten more, the second question.
    EXPECT_EQ(screen->clock().now(), Millis(110000));
}

TEST_F(TimerTest, ASecondWaitingWindowStartsAtTheFirstPoll) {
    auto first = ui::defaultInstance<WaitingWindow>();
    first->status = [] { return -1; };
    first->show(ui::Modality::Modal);
    auto second = ui::defaultInstance<WaitingWindow>();
    ASSERT_NE(second, first);
    second->status = [] { return 3; };
    second->show(ui::Modality::Modal);
    EXPECT_EQ(second->polls, 1);
    EXPECT_EQ(screen->messages().size(), 1u);  // the failure box of the first
}

TEST_F(TimerTest, DoEventsTicksTimersThatAreDueOnTheClock) {
    class Clocked : public ui::Form {
    public:
        Clocked() : Form("frmClocked") {}
        int ticks = 0;

    protected:
        void createControls() override {
            auto& timer = add<ui::Timer>("tmrPoll");
            timer.setInterval(1000);
            timer.onTick = [this] { ++ticks; };
            add<ui::Timer>("tmrIdle").onTick = [this] { ticks += 100; };  // interval 0 never ticks
        }
    };
    auto form = std::make_shared<Clocked>();
    form->show();

    screen->advance(999ms);
    ui::doEvents();
    EXPECT_EQ(form->ticks, 0);
    screen->advance(1ms);
    ui::doEvents();
    EXPECT_EQ(form->ticks, 1);
    screen->advance(2500ms);
    ui::doEvents();
    EXPECT_EQ(form->ticks, 2);  // late ticks are not made up
    screen->tick("frmClocked", "tmrPoll");
    EXPECT_EQ(form->ticks, 3);

    auto& timer = form->timer("tmrPoll");
    timer.setEnabled(false);
    screen->advance(5000ms);
    ui::doEvents();
    EXPECT_EQ(form->ticks, 3);
    timer.setEnabled(true);  // counts from now again
    screen->advance(999ms);
    ui::doEvents();
    EXPECT_EQ(form->ticks, 3);
    screen->advance(1ms);
    ui::doEvents();
    EXPECT_EQ(form->ticks, 4);

    form->unload();
    screen->advance(5000ms);
    ui::doEvents();
    EXPECT_EQ(form->ticks, 4);  // an unloaded form's timers are gone
}

TEST_F(TimerTest, ATestPressesCancelOnANonModalWindowWhileTheRunYields) {
    bool runCancelled = false;
    auto run = [&](int documents) {
        auto window = ui::defaultInstance<ProgressWindow>();
        window->runCancelled = &runCancelled;
        window->progressBar("pgbStatusDocuments").setMax(documents);
        window->show();
        int done = 0;
        for (int i = 0; i < documents && !runCancelled; ++i) {
            window->label("lblStatusDocuments").setCaption("Documento " + std::to_string(i + 1));
            window->progressBar("pgbStatusDocuments").setValue(i + 1);
            ++done;
            ui::doEvents();
        }
        window->unload();
        return done;
    };
    int yields = 0;
    screen->onYield([&] {
        if (++yields == 2) ui::findOpenForm("frmStatus")->press("cmdCancel");
    });

    EXPECT_EQ(run(5), 2);
    EXPECT_TRUE(runCancelled);
    EXPECT_EQ(ui::findOpenForm("frmStatus"), nullptr);
}

}  // namespace
