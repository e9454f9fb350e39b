// `autoplay` and `mistake` against the real game: the tutorial level's locked buttons,
// finishing an order, and wrong taps the game notices.

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "app/ScriptedGame.h"
#include "progress/PlayerPrefs.h"
#include "progress/PrefKeys.h"

namespace {

class Autoplay : public app_test::ScriptedGameTest {
  protected:
    int Run(const std::string& text) { return ScriptedGameTest::Run(text, "play.txt"); }
};

TEST_F(Autoplay, FinishesTheTutorialOrderWaitingOutItsLockedButtons) {
    // Straight after the level opens the tutorial keeps every button locked for a while.
    ASSERT_EQ(Run("tap LevelNextStart\nautoplay\n"), 0) << error;
    EXPECT_EQ(game.World().ActiveSceneIndex(), 1);
    EXPECT_TRUE(game.LevelOver());
    EXPECT_EQ(game.Device().vibrations, 0) << "no wrong tap on the way";
}

TEST_F(Autoplay, StopsAfterTheGivenNumberOfTaps) {
    ASSERT_EQ(Run("tap LevelNextStart\nautoplay 2\n"), 0) << error;
    EXPECT_EQ(game.Items().order.PartsPlaced(), 2);
    EXPECT_FALSE(game.LevelOver());
}

TEST_F(Autoplay, MistakeDuringTheTutorialSaysWhyItCannot) {
    EXPECT_EQ(Run("tap LevelNextStart\nwait 3\nmistake\n"), 1);
    EXPECT_NE(error.find("play.txt:3: mistake: "), std::string::npos) << error;
    EXPECT_NE(error.find("during the tutorial only the guided button is"), std::string::npos)
        << error;
}

TEST_F(Autoplay, MistakeTapsAWrongIngredientAfterTheTutorial) {
    progress::PlayerPrefs::SetInt(progress::PrefKeys::kTutorial, 1);
    ASSERT_EQ(Run("tap LevelNextStart\nwait 1\nautoplay 1\nmistake\n"), 0) << error;
    // The game felt the wrong tap and started the order over.
    EXPECT_EQ(game.Device().vibrations, 1);
    EXPECT_EQ(game.Items().order.PartsPlaced(), 0);
    EXPECT_FALSE(game.LevelOver());
    ASSERT_EQ(Run("autoplay\n"), 0) << error;
    EXPECT_TRUE(game.LevelOver());
}

TEST_F(Autoplay, GivesUpOnAButtonThatNeverUnlocks) {
    progress::PlayerPrefs::SetInt(progress::PrefKeys::kTutorial, 1);
    ASSERT_EQ(Run("tap LevelNextStart\nwait 1\n"), 0) << error;
    engine::Node& panel = *game.Ui().ingredients.node;
    for (int i = 0; i < panel.ChildCount(); ++i)
        if (auto* b = panel.Child(i)->GetComponent<engine::Button>()) b->interactable = false;
    const double before = game.World().Time();
    EXPECT_EQ(Run("autoplay\n"), 1);
    EXPECT_NE(error.find("play.txt:1: autoplay: the next ingredient"), std::string::npos) << error;
    EXPECT_NE(error.find("not interactable"), std::string::npos) << error;
    // Frames of 1/60 s: the patience ends on the frame that reaches it.
    EXPECT_NEAR(game.World().Time() - before, app::ScriptRunner::kAutoplayPatience,
                1.0 / 60 + 1e-9);
}

}  // namespace
