// The guided first level, from the first visit to the stored completion.

#include <gtest/gtest.h>

#include "game/GameFixture.h"

namespace game_test {
namespace {

const char* kGuided[] = {"bun bottom", "patty", "cheese", "bun top"};

bool FingerShown(engine::Node& button) {
    return button.Child(button.ChildCount() - 1)->ActiveSelf();
}

// The whole line, so that a digit after the flag would not pass.
bool Logged(const core::LogCapture& log, const std::string& line) {
    for (const core::LogLine& l : log.Lines())
        if (l.text == line) return true;
    return false;
}

bool Pressable(engine::Node& button) {
    auto* b = button.GetComponent<engine::Button>();
    return b->enabled() && b->interactable;
}

TEST_F(GameTest, TutorialGuidesEveryPartThenStartsTheTimerAndIsRemembered) {
    core::LogCapture log;
    game.Load(1);
    EXPECT_TRUE(Logged(log, "Tutorial.......0"));
    game::Tutorial& guide = game.Guide();
    game::UIManager& ui = game.Ui();

    // For the first two seconds nothing responds.
    game.TapIngredient("bun bottom");
    EXPECT_EQ(game.Items().order.PartsPlaced(), 0);
    for (int i = 0; i < ui.ingredients.node->ChildCount(); ++i)
        EXPECT_FALSE(ui.ingredients.node->Child(i)->GetComponent<engine::Button>()->enabled());

    game.Wait(2.0);
    EXPECT_TRUE(guide.darkPanel->ActiveSelf());
    EXPECT_FALSE(guide.top.restartPanel->ActiveSelf());
    EXPECT_FALSE(guide.top.coinPanel->ActiveSelf());
    EXPECT_TRUE(guide.top.tutorialHint->ActiveSelf());

    for (int step = 0; step < 4; ++step) {
        engine::Node& wanted = game.IngredientButton(kGuided[step]);
        EXPECT_TRUE(FingerShown(wanted)) << "step " << step;
        EXPECT_TRUE(guide.steps[static_cast<size_t>(step)].row.breathe->enabled());
        for (int i = 0; i < ui.ingredients.node->ChildCount(); ++i) {
            engine::Node& other = *ui.ingredients.node->Child(i);
            EXPECT_EQ(Pressable(other), &other == &wanted) << other.name << " at step " << step;
            // Quick taps: the fade that lit the previous step's button must not repaint it.
            if (&other != &wanted) {
                EXPECT_EQ(other.GetComponent<engine::Image>()->color,
                          engine::Color(guide.colorMenuPanel))
                    << other.name << " at step " << step;
            }
        }
        EXPECT_FLOAT_EQ(ui.timerImage->FillAmount(), 1.0f);
        game.TapIngredient(kGuided[step]);
        game.Wait(0.2);
    }

    // The last guided tap ends the tutorial and completes the order in one go: the
    // level-over flag is set first, so the timer the tutorial starts ends at once.
    EXPECT_EQ(guide.tutorialDone, 1);
    EXPECT_EQ(progress::PlayerPrefs::GetInt("TUTORIAL"), 1);
    EXPECT_TRUE(game.LevelOver());
    EXPECT_TRUE(guide.top.restartPanel->ActiveSelf());
    EXPECT_FALSE(guide.top.tutorialHint->ActiveSelf());
    for (int i = 0; i < ui.ingredients.node->ChildCount(); ++i)
        EXPECT_TRUE(Pressable(*ui.ingredients.node->Child(i)));
    game.Wait(3);
    EXPECT_FLOAT_EQ(ui.timerImage->FillAmount(), 1.0f) << "no tick after the level was won";
    EXPECT_EQ(game.Coins(), 42.5f);

    // Later visits skip the guide and run the timer at once.
    log.Clear();
    game.Relaunch();
    game.Load(1);
    EXPECT_TRUE(Logged(log, "Tutorial.......1"));
    game.Wait(2.5);
    EXPECT_FALSE(game.Guide().darkPanel->ActiveSelf());
    EXPECT_NEAR(game.Ui().timerImage->FillAmount(), 1.0f - 25 * 0.00333f, 1e-4) << "25 ticks";
    EXPECT_TRUE(Pressable(game.IngredientButton("patty")));
}

TEST_F(GameTest, QuickLastTapLeavesEveryButtonInTheColoursOfTheFinishedTutorial) {
    game.Load(1);
    game.Wait(2.0);
    game::Tutorial& guide = game.Guide();
    // Each tap comes well inside the second that lights the next guided button.
    for (const char* part : kGuided) game.TapIngredient(part);
    ASSERT_EQ(guide.tutorialDone, 1);
    game.Wait(1.5);  // longer than any fade a step started
    const engine::Color background(guide.buttonColorAlways);
    ASSERT_NE(background, engine::Color::White());
    game::UIManager& ui = game.Ui();
    for (int i = 0; i < ui.ingredients.node->ChildCount(); ++i) {
        engine::Node& button = *ui.ingredients.node->Child(i);
        EXPECT_EQ(button.GetComponent<engine::Image>()->color, background) << button.name;
        EXPECT_EQ(button.Child(0)->GetComponent<engine::Image>()->color, engine::Color::White())
            << button.name;
    }
}

// The tap that ends the guide also wins the order: the guide shows the restart button
// again, but the way out stays locked while the order is celebrated and the coins are
// on their way, here as on every level.
TEST_F(GameTest, TheWayOutStaysLockedWhileTheGuidedOrderIsCelebrated) {
    game.Load(1);
    game.Wait(2.0);
    for (const char* part : kGuided) game.TapIngredient(part);
    ASSERT_TRUE(game.LevelOver());
    game.Wait(0.5);
    engine::Node& restart = *game.Ui().top.restartPanel->FindDeep("LevelRestart");
    ASSERT_TRUE(restart.ActiveInHierarchy()) << "the guide's end shows the restart button";
    const uint64_t built = game.World().ScenesBuilt();
    game.Tap(restart);
    ASSERT_EQ(game.World().ScenesBuilt(), built) << "the restart went through";
    game.Tap(*game.Ui().cancelButton);
    game.Wait(4.5);
    EXPECT_EQ(game.World().ScenesBuilt(), built);
    EXPECT_EQ(game.Coins(), 42.5f) << "35 to start with and 7.5 for the first order";
    EXPECT_TRUE(game.Ui().complete.panel->ActiveSelf());
}

// Before the guide begins, a new player's first taps on restart or cancel must not send
// them to an ad: the way out waits for the guide with the ingredients.
TEST_F(GameTest, TheWayOutWaitsForTheGuideToBegin) {
    game.Wait(1);  // the ad network is up
    game.Load(1);
    game::UIManager& ui = game.Ui();
    engine::Node& restart = *ui.top.restartPanel->FindDeep("LevelRestart");
    for (double wait : {0.1, 1.7}) {  // tapped at about 0.1 s and 1.85 s
        SCOPED_TRACE(wait);
        game.Wait(wait);
        const uint64_t built = game.World().ScenesBuilt();
        game.Tap(restart);
        game.Tap(*ui.cancelButton);
        game.Wait(0.05);
        ASSERT_EQ(game.World().ScenesBuilt(), built) << "a way out went through";
        EXPECT_EQ(game.ads.interstitialsShown, 0);
    }
    game.Wait(0.3);  // the guide has begun: the cancel button leaves, the restart is hidden
    EXPECT_FALSE(restart.ActiveInHierarchy());
    game.Tap(*ui.cancelButton);
    game.Wait(0.05);
    EXPECT_EQ(game.World().ActiveSceneIndex(), 0);
    EXPECT_EQ(game.ads.interstitialsShown, 1);
}

TEST_F(GameTest, MistakeDuringTheTutorialStartsTheGuideOver) {
    game.Load(1);
    game.Wait(2.0);
    game.TapIngredient("bun bottom");
    game.TapIngredient("patty");
    ASSERT_EQ(game.Guide().nextButtonIndex, 3);

    // Only the guided button can be pressed, so hand the order a wrong tap the way a
    // stray press would reach it.
    engine::Node& wrong = game.IngredientButton("bun top");
    game.Find<game::IngredientTaps>()->OnTap(*wrong.GetComponent<engine::Button>());
    EXPECT_EQ(game.Items().order.PartsPlaced(), 0);
    EXPECT_EQ(game.Guide().nextButtonIndex, 1);
    EXPECT_TRUE(FingerShown(game.IngredientButton("bun bottom")));
    EXPECT_FALSE(FingerShown(game.IngredientButton("cheese")));
    EXPECT_TRUE(Pressable(game.IngredientButton("bun bottom")));
    EXPECT_FALSE(Pressable(game.IngredientButton("cheese")));

    for (const char* part : kGuided) game.TapIngredient(part);
    EXPECT_TRUE(game.LevelOver());
    EXPECT_EQ(progress::PlayerPrefs::GetInt("TUTORIAL"), 1);
}

TEST_F(GameTest, LeavingBeforeTheLastGuidedTapLeavesTheTutorialUnfinished) {
    game.Load(1);
    game.Wait(2.0);
    game.TapIngredient("bun bottom");
    game.Ui().Level0();
    game.Wait(0.1);
    game.ads.CloseInterstitial();  // the game stands still behind the way out's ad
    EXPECT_EQ(progress::PlayerPrefs::GetInt("TUTORIAL"), 0);

    // A mistake on another level screen while the guide is unfinished must not touch
    // a guide that screen does not have.
    game.Load(2);
    game.TapIngredient("tomato");
    EXPECT_EQ(game.Device().vibrations, 1);

    game.Load(1);
    game.Wait(2.0);
    EXPECT_TRUE(FingerShown(game.IngredientButton("bun bottom")));
}

}  // namespace
}  // namespace game_test
