// Scene start, the level timer and the picture movement on the real scenes.

#include <gtest/gtest.h>

#include <random>

#include "game/GameFixture.h"
#include "platform/engine/Tween.h"

namespace game_test {
namespace {

using engine::Color;

// Loads real scenes, moves simulated time forward and compares the timer, the panels and the
// picture with values worked out from the tick length of 0.1 s and the fill step of 0.00333. Some
// tests set the fill or a node's name directly to reach a rare state without playing up to it. The
// order of load, wait and tap matters, because each wait also runs the timer and the animations.
// Of turns the UI's Color32 fields into Color, so that the expected colours have one type in the
// table.
Color Of(engine::Color32 c) {
    return c;
}

// Advances to just after timer tick `tick` of a level that was loaded at the last frame.
void ToTick(GameRun& game, int tick, int& done) {
    // Waits only for the ticks since the last call, so ticks must be asked for in rising order:
    // from 103 to 156 is 53 ticks, or 5.3 s. The caller keeps `done`, starting at 0 right after
    // the load.
    game.Wait(0.1 * (tick - done));
    done = tick;
}

TEST_F(GameTest, StartScreenShowsOnlyTheCoinLabel) {
    game.Wait(5);
    game::UIManager& ui = game.Ui();
    EXPECT_EQ(ui.currentLevel, 0);
    EXPECT_EQ(ui.coinMainMenuShop->text, "35");
    EXPECT_TRUE(ui.menuImgPos.empty());
    EXPECT_EQ(game.World().RunningRoutineCount(), 0u) << "no timer runs on the start screen";
}

TEST_F(GameTest, TimerChangesColourAtTheThresholdsAndRunsOutAtTick301) {
    game.Load(2);
    game::UIManager& ui = game.Ui();
    const Color start = ui.timerImage->color;
    struct Step {
        int tick;
        Color colour;
    };
    const Step steps[] = {
        {1, start},
        {102, start},  // the scene's colour stays until the fill first reaches 0.66
        {103, Of(ui.colorTimerBeforeMidle)},
        {156, Of(ui.colorTimerBeforeMidle)},
        {157, Of(ui.colorTimerAtMiddle)},
        {210, Of(ui.colorTimerAtMiddle)},
        {211, Of(ui.colorTimerAtEnd)},
        {300, Of(ui.colorTimerAtEnd)},
    };
    int done = 0;
    for (const Step& s : steps) {
        ToTick(game, s.tick, done);
        EXPECT_EQ(ui.timerImage->color, s.colour) << "after tick " << s.tick;
        EXPECT_FALSE(game.LevelOver()) << "after tick " << s.tick;
        EXPECT_FALSE(ui.levelFailedPanel->ActiveSelf());
    }
    EXPECT_NEAR(ui.timerImage->FillAmount(), 1.0f - 300 * 0.00333f, 1e-4);
    ToTick(game, 301, done);
    EXPECT_EQ(ui.timerImage->FillAmount(), 0.0f);
    EXPECT_TRUE(game.LevelOver());
    EXPECT_TRUE(ui.levelFailedPanel->ActiveSelf());
    for (engine::Node* hidden :
         {ui.top.restartPanel.Get(), ui.top.coinPanel.Get(), ui.cancelButton.Get(),
          ui.ticket.list.Get(), ui.timer.Get(), ui.menuImages.Get()})
        EXPECT_FALSE(hidden->ActiveSelf()) << hidden->name;

    // The pulse of the failed panel's element plays out: 0.8, 1, 0.8, 1 over 1.2 s.
    // It started with tick 301 and has played that frame already.
    engine::Node& pulsing = *ui.levelFailedPanel->Child(2);
    game.Wait(0.3 - kFrame);
    EXPECT_FLOAT_EQ(pulsing.LocalScale().x, 0.8f);
    game.Wait(0.95);
    EXPECT_FLOAT_EQ(pulsing.LocalScale().x, 1.0f);

    // Lost is final: the timer stopped and taps do nothing.
    game.Wait(2);
    EXPECT_EQ(game.World().RunningRoutineCount(), 0u);
    game.Items().ShowItem("bun bottom");
    game.TapIngredient("bun bottom");
    EXPECT_EQ(game.Items().order.PartsPlaced(), 0);
}

TEST_F(GameTest, ATickWaitingWhenTheLevelIsWonShowsNoFailure) {
    game.Load(2);
    game::UIManager& ui = game.Ui();
    ui.clock.SetLeft(0.002f);
    game::GameManager::Instance->LevelComplete();  // won between two ticks
    game.Wait(0.1);
    EXPECT_FLOAT_EQ(ui.clock.Left(), 0.002f) << "the waiting tick is not applied";
    EXPECT_FALSE(ui.levelFailedPanel->ActiveSelf());
    game.Wait(1);
    EXPECT_EQ(game.World().RunningRoutineCount(), 0u);
}

TEST_F(GameTest, AnOrderCompletedOnTheLastTickIsWonAndOnlyWon) {
    game.Load(2);
    game::UIManager& ui = game.Ui();
    // One tick left: the last part goes in while the tick that would empty the clock waits.
    ui.clock.SetLeft(0.003f);
    for (const char* part : {"bun bottom", "patty", "lettuce", "bun top", "drink yellow"})
        game.TapIngredient(part);
    ASSERT_TRUE(game.LevelOver());
    const float paid = game.Coins() + 15;
    game.Wait(3);
    EXPECT_TRUE(ui.complete.panel->ActiveSelf());
    EXPECT_FALSE(ui.levelFailedPanel->ActiveSelf()) << "no time's-up card over the won order";
    EXPECT_GT(ui.clock.Left(), 0.0f);
    EXPECT_EQ(game.Coins(), paid);
}

// The level lasts its 301 ticks of 0.1 s of game time whatever the frames are: a tick
// that ran late shortens the wait for the next, and a frame longer than a tick runs
// every tick that fell due in it.
struct FrameRate {
    const char* name;
    double shortest, longest;  // frame lengths, drawn evenly between the two
};

class TimerCadence : public ::testing::TestWithParam<FrameRate> {
  protected:
    progress_test::TempFolder data;
    GameRun game{data.Path()};
};

TEST_P(TimerCadence, TheLevelLastsThirtyPointOneSecondsToWithinAFrame) {
    const FrameRate& rate = GetParam();
    game.Load(2);
    game::UIManager& ui = game.Ui();
    const engine::Color start = ui.timerImage->color;
    const double started = game.World().Time();  // the timer starts with the scene
    std::mt19937 jitter(11);
    std::uniform_real_distribution<double> frame(rate.shortest, rate.longest);
    double firstColour = -1;
    while (!game.LevelOver() && game.World().Time() - started < 60) {
        game.World().Frame(rate.shortest == rate.longest ? rate.shortest : frame(jitter));
        if (firstColour < 0 && !(ui.timerImage->color == start))
            firstColour = game.World().Time() - started;
    }
    const double length = game.World().Time() - started;
    ASSERT_TRUE(game.LevelOver()) << "the timer never ran out";
    EXPECT_TRUE(ui.levelFailedPanel->ActiveSelf());
    EXPECT_GE(length, 30.1 - 1e-6);
    EXPECT_LE(length, 30.1 + rate.longest + 1e-6);
    // The first colour change comes with tick 103.
    EXPECT_GE(firstColour, 10.3 - 1e-6);
    EXPECT_LE(firstColour, 10.3 + rate.longest + 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Frames, TimerCadence,
                         ::testing::Values(FrameRate{"Steady60", 1.0 / 60, 1.0 / 60},
                                           FrameRate{"Steady30", 1.0 / 30, 1.0 / 30},
                                           FrameRate{"Steady12", 1.0 / 12, 1.0 / 12},
                                           FrameRate{"Steady7", 1.0 / 7, 1.0 / 7},
                                           FrameRate{"Jittering", 1.0 / 120, 1.0 / 12}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(GameTest, FirstLevelWaitsForTheTutorialUnlessItWasFinished) {
    game.Load(1);
    game.Wait(10);
    EXPECT_FLOAT_EQ(game.Ui().timerImage->FillAmount(), 1.0f) << "no timer during the tutorial";
    EXPECT_FALSE(game.Ui().startPanel->ActiveSelf());

    // Set before the scene is loaded again, because the level's start decides whether the timer
    // waits. One second is then ten ticks, which leaves 0.9667.
    progress::PlayerPrefs::SetInt("TUTORIAL", 1);
    game.Load(1);
    game.Wait(1.0);
    EXPECT_NEAR(game.Ui().timerImage->FillAmount(), 1.0f - 10 * 0.00333f, 1e-4);
}

TEST_F(GameTest, EveryLevelScreenRecordsItsPictureAndShowsTheBalance) {
    for (int scene = 2; scene <= 8; ++scene) {
        game.Load(scene);
        game::UIManager& ui = game.Ui();
        EXPECT_EQ(ui.currentLevel, scene);
        EXPECT_EQ(ui.menuImgPos.size(), static_cast<size_t>(ui.menuImages->ChildCount()));
        EXPECT_EQ(ui.top.coinAmount->text, "35");
        EXPECT_EQ(game.Items().nodes.main->ChildCount() + game.Items().nodes.sides->ChildCount(),
                  ui.ticket.list->ChildCount())
            << "one instruction row per part and per side item";
    }
}

TEST_F(GameTest, PictureElementsGlideIntoAStackAndNamesStartingWithOneStayPut) {
    game.Load(2);
    game::UIManager& ui = game.Ui();
    game.TapIngredient("bun bottom");
    EXPECT_FALSE(ui.moveImage) << "the first correct tap moves nothing";
    game.TapIngredient("patty");
    ASSERT_TRUE(ui.moveImage);
    // Taken before the glide, as the base of the stack: the second element must end 12 above this
    // point with the same x.
    engine::Vec3 below = ui.menuImages->Child(0)->Position();
    game.Wait(1);
    engine::Vec3 moved = ui.menuImages->Child(1)->Position();
    EXPECT_FLOAT_EQ(moved.y, below.y + 12);
    EXPECT_FLOAT_EQ(moved.x, below.x);

    // An element whose name begins with "1" never moves, even when chosen.
    engine::Node& next = *ui.menuImages->Child(2);
    // Renamed only now, just before its own part is tapped; lettuce is the third part of this
    // order, so the tap is correct and only the name can hold the picture still.
    next.name = "1 fixed";
    engine::Vec3 before = next.Position();
    game.TapIngredient("lettuce");
    game.Wait(1);
    EXPECT_EQ(next.Position(), before);
}

}  // namespace
}  // namespace game_test
