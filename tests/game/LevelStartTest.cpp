// Scene start, the level timer and the picture movement on the real scenes.

#include <gtest/gtest.h>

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
    // Read before the first tick, while the image still has the colour the scene gave it.
    const Color start = ui.timerImage->color;
    struct Step {
        int tick;
        Color colour;
    };
    // Each pair of ticks sits on both sides of a colour change. After tick 102 the fill is 1 - 102
    // * 0.00333 = 0.66034, still above 0.66; after tick 103 it is 0.65701. In the same way it goes
    // from 0.48052 to 0.47719 at tick 157, and from 0.3007 to 0.29737 at tick 211.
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
    // 300 ticks leave 0.001, less than one step, so tick 301 empties the timer and the fill stops
    // at exactly 0 instead of going negative.
    EXPECT_NEAR(ui.timerImage->FillAmount(), 1.0f - 300 * 0.00333f, 1e-4);
    ToTick(game, 301, done);
    EXPECT_EQ(ui.timerImage->FillAmount(), 0.0f);
    EXPECT_TRUE(game.LevelOver());
    EXPECT_TRUE(ui.levelFailedPanel->ActiveSelf());
    for (engine::Node* hidden : {ui.restartPanel.Get(), ui.coinPanel.Get(), ui.cancelButton.Get(),
                                 ui.menu.Get(), ui.timer.Get(), ui.menuImages.Get()})
        EXPECT_FALSE(hidden->ActiveSelf()) << hidden->name;

    // The pulse of the failed panel's element plays out: 0.8, 1, 0.8, 1 over 1.2 s.
    // It started with tick 301 and has played that frame already.
    engine::Node& pulsing = *ui.levelFailedPanel->Child(2);
    // One frame less than the 0.3 s of the first leg, which lands on the low point of 0.8. The
    // next wait brings the total to 1.25 s, just past the end of the pulse.
    game.Wait(0.3 - kFrame);
    EXPECT_FLOAT_EQ(pulsing.LocalScale().x, 0.8f);
    game.Wait(0.95);
    EXPECT_FLOAT_EQ(pulsing.LocalScale().x, 1.0f);

    // Lost is final: the timer stopped and taps do nothing.
    game.Wait(2);
    EXPECT_EQ(game.World().RunningRoutineCount(), 0u);
    game.Items().ShowItem();
    game.TapIngredient("bun bottom");
    EXPECT_EQ(game.Items().currentObjectIndex, 0);
}

TEST_F(GameTest, TickAlreadyWaitingWhenTheLevelWasWonStillApplies) {
    game.Load(2);
    game::UIManager& ui = game.Ui();
    // Less than one step of 0.00333, so a single tick is enough to empty the timer.
    ui.timerImage->SetFillAmount(0.002f);
    game::GameManager::Instance->LevelComplete();  // won between two ticks
    game.Wait(0.1);
    EXPECT_EQ(ui.timerImage->FillAmount(), 0.0f);
    EXPECT_TRUE(ui.levelFailedPanel->ActiveSelf()) << "the waiting tick emptied the timer";
    game.Wait(1);
    EXPECT_EQ(game.World().RunningRoutineCount(), 0u);
}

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
    // No level is won on the way, so the balance stays at the starting 35 through all the loads.
    for (int scene = 2; scene <= 8; ++scene) {
        game.Load(scene);
        game::UIManager& ui = game.Ui();
        EXPECT_EQ(ui.currentLevel, scene);
        EXPECT_EQ(ui.menuImgPos.size(), static_cast<size_t>(ui.menuImages->ChildCount()));
        EXPECT_EQ(ui.coinAmount->text, "35");
        EXPECT_EQ(game.Items().mainItem->ChildCount(), ui.menu->ChildCount())
            << "one instruction row per part";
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
