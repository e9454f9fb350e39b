// The keys that stand for taps, driven by a script's `key NAME` through the same path the
// window's keys take: the number keys tap the ingredients in the panel's order, Enter a
// result card's main button, Escape the open panel's way out; each is held back by what
// holds a finger back (the tutorial, a card's first moments, a panel over the button).

#include <gtest/gtest.h>

#include <string>

#include "app/ScriptedGame.h"
#include "game/ItemManager.h"
#include "game/UIManager.h"
#include "platform/engine/Engine.h"

namespace {

class Keyboard : public app_test::ScriptedGameTest {
  protected:
    // The number key of an ingredient button: its place among the panel's active buttons.
    std::string DigitOf(const std::string& ingredient) {
        engine::Node& panel = *game.Ui().ingredients.node;
        int seen = 0;
        for (int i = 0; i < panel.ChildCount(); ++i) {
            if (!panel.Child(i)->ActiveSelf()) continue;
            ++seen;
            if (panel.Child(i)->name == ingredient) return std::to_string(seen);
        }
        ADD_FAILURE() << "no ingredient button " << ingredient;
        return "0";
    }
    bool Open(const std::string& panel) {
        engine::Node* n = game.World().Find(panel);
        return n && n->ActiveInHierarchy();
    }
};

TEST_F(Keyboard, NumberKeysTapTheIngredientsAndTheTutorialHoldsThemAsItHoldsTaps) {
    game.Load(1);
    const std::string first = DigitOf("bun bottom"), other = DigitOf("patty");
    // The tutorial's first two seconds: nothing responds, the guided button neither.
    ASSERT_EQ(Run("key " + first + "\n"), 0) << error;
    EXPECT_EQ(game.Items().order.PartsPlaced(), 0);
    game.Wait(2);
    // Then only the guided button: another key is no mistake, it presses nothing.
    ASSERT_EQ(Run("key " + other + "\n"), 0) << error;
    EXPECT_EQ(game.Items().order.PartsPlaced(), 0);
    ASSERT_EQ(Run("key " + first + "\n"), 0) << error;
    EXPECT_EQ(game.Items().order.PartsPlaced(), 1) << "one press, one part";
}

TEST_F(Keyboard, EnterPressesTheCompletionCardsMainButtonOnceTheCardTakesTaps) {
    game.Load(1);
    game.Wait(2);
    ASSERT_EQ(Run("autoplay\n"), 0) << error;
    ASSERT_TRUE(game.LevelOver());
    // The card opens 2.5 s after the last tap and takes nothing in its first 0.3 s.
    engine::Node& card = *game.Ui().complete.panel.Get();
    double waited = 0;
    while (!card.ActiveSelf() && waited < 5) {
        game.Wait(1.0 / 60);
        waited += 1.0 / 60;
    }
    ASSERT_TRUE(card.ActiveSelf());
    ASSERT_EQ(Run("key Enter\n"), 0) << error;
    game.Wait(1);
    EXPECT_TRUE(card.ActiveSelf()) << "the card was left too early";
    EXPECT_EQ(game.World().ActiveSceneIndex(), 1);
    ASSERT_EQ(Run("key Enter\n"), 0) << error;
    game.Wait(5);
    // "Next order": the rotation's next level (level 1 alone in it) is loaded anew.
    EXPECT_FALSE(Open("LevelCompletePanel")) << "Enter did not press Next order";
    EXPECT_EQ(game.World().ActiveSceneIndex(), 1);
}

TEST_F(Keyboard, EscapeClosesTheOpenPanelsOneAtATimeAndNeverQuits) {
    game.Load(0);
    ASSERT_EQ(Run("tap ShowShopPanelNew\nwait 0.5\ntap ShowShopPanel\nwait 0.5\nkey Escape\n"), 0)
        << error;
    EXPECT_FALSE(game.Ui().shopPanel->ActiveSelf()) << "the shop's help is left";
    EXPECT_TRUE(game.Ui().shopPanelNew->ActiveSelf()) << "the shop under it stays";
    ASSERT_EQ(Run("wait 0.5\nkey Escape\n"), 0) << error;
    EXPECT_FALSE(game.Ui().shopPanelNew->ActiveSelf());

    ASSERT_EQ(Run("tap ShowSettingsPanel\nwait 0.5\nkey Escape\n"), 0) << error;
    EXPECT_FALSE(Open("SettingsPanel"));

    // With nothing open, Escape does nothing: the script goes on to its dump.
    ASSERT_EQ(Run("key Escape\nkey Escape\nwait 0.1\ndump\n"), 0) << error;
    EXPECT_NE(out.str().find("\"scene\":0"), std::string::npos) << out.str();
    EXPECT_EQ(game.World().ActiveSceneIndex(), 0);
}

TEST_F(Keyboard, AScriptNamesOnlyTheKeysTheGameTakes) {
    for (const char* line : {"key", "key 0", "key F12", "key Enter Space", "key escape"}) {
        SCOPED_TRACE(line);
        app::Script script;
        std::string why;
        EXPECT_FALSE(app::ScriptRunner::Parse(std::string(line) + "\n", "keys.txt", script, why));
        EXPECT_NE(why.find("keys.txt:1"), std::string::npos) << why;
        EXPECT_NE(why.find("1 to 9, Enter, Space, Escape or F11"), std::string::npos) << why;
    }
    app::Script script;
    std::string why;
    EXPECT_TRUE(app::ScriptRunner::Parse(
        "key 1\nkey 9\nkey Enter\nkey Space\nkey Escape\nkey F11\n", "keys.txt", script, why))
        << why;
}

}  // namespace
