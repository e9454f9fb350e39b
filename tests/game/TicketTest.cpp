// The order ticket: what a mistake does is said once per install, and the sides of the
// order have their numbered rows after the main item's, ticked when placed.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/GameFixture.h"
#include "game/MistakeHint.h"
#include "progress/PlayerPrefs.h"
#include "progress/PrefKeys.h"

namespace game_test {
namespace {

engine::Node& Hint(GameRun& game) {
    engine::Node* hint = game.Ui().ticket.list->Parent()->Find("MistakeHint");
    EXPECT_NE(hint, nullptr);
    return *hint;
}

std::vector<std::string> Rows(GameRun& game) {
    std::vector<std::string> rows;
    engine::Node& list = *game.Ui().ticket.list;
    for (int i = 0; i < list.ChildCount(); ++i)
        rows.push_back(list.Child(i)->Child(0)->GetComponent<engine::Text>()->text);
    return rows;
}

TEST_F(GameTest, TheFirstMistakeEverSaysToStartAgainFromTheBottomOnce) {
    game.Load(2);
    engine::Node& hint = Hint(game);
    EXPECT_FALSE(hint.ActiveSelf());
    EXPECT_EQ(hint.Find("Label")->GetComponent<engine::Text>()->text,
              "Start again from the bottom!");
    game.TapIngredient("bun bottom");
    EXPECT_FALSE(hint.ActiveSelf()) << "a right tap says nothing";
    game.TapIngredient("lettuce");
    EXPECT_TRUE(hint.ActiveSelf());
    EXPECT_EQ(progress::PlayerPrefs::GetInt(progress::PrefKeys::kMistakeRuleExplained), 1);
    game.Wait(game::MistakeHint::kSeconds + 0.1);
    EXPECT_FALSE(hint.ActiveSelf()) << "a short line, gone after a few seconds";

    game.TapIngredient("lettuce");
    EXPECT_FALSE(hint.ActiveSelf()) << "said once";
    game.Load(2);
    game.TapIngredient("lettuce");
    EXPECT_FALSE(Hint(game).ActiveSelf()) << "nor on the next level";
    game.Relaunch();
    game.Load(2);
    game.TapIngredient("lettuce");
    EXPECT_FALSE(Hint(game).ActiveSelf()) << "nor after a relaunch: once per install";
}

// The line tells what to do next; once the level is over there is nothing to start again.
TEST_F(GameTest, TheMistakeLineGoesWhenTheLevelEndsWhileItShows) {
    progress::PlayerPrefs::SetInt("TUTORIAL", 1);
    game.Load(1);  // no sides: the main item alone completes the order
    game.TapIngredient("patty");
    ASSERT_TRUE(Hint(game).ActiveSelf());
    for (const char* part : {"bun bottom", "patty", "cheese", "bun top"}) game.TapIngredient(part);
    ASSERT_TRUE(game.LevelOver());
    game.Wait(0.1);
    EXPECT_FALSE(Hint(game).ActiveSelf()) << "won: the order is served";

    progress::PlayerPrefs::SetInt(progress::PrefKeys::kMistakeRuleExplained, 0);
    game.Load(2);
    game.Wait(29.0);
    game.TapIngredient("lettuce");
    ASSERT_TRUE(Hint(game).ActiveSelf());
    game.Wait(1.5);
    ASSERT_TRUE(game.LevelOver());
    EXPECT_FALSE(Hint(game).ActiveSelf()) << "lost: the time is up";
}

TEST_F(GameTest, AWrongTapThatIsNoMistakeSaysNothing) {
    game.Load(2);
    for (const char* part : {"bun bottom", "patty", "lettuce", "bun top"}) game.TapIngredient(part);
    // The main item is done: a wrong main-item tap has no effect at all.
    game.TapIngredient("patty");
    EXPECT_FALSE(Hint(game).ActiveSelf());
    EXPECT_FALSE(game::MistakeHint::Explained());
}

TEST_F(GameTest, SidesAreNumberedAfterTheMainItemAndKeepTheirTicksThroughAMistake) {
    game.Load(3);  // bun bottom, patty, cheese, tomato, bun top; a lemonade and fries
    const std::string tick = " \u2713";
    EXPECT_EQ(Rows(game),
              (std::vector<std::string>{"1. Bottom bun", "2. Patty", "3. Cheese", "4. Tomato",
                                        "5. Top bun", "6. Lemonade", "7. Fries"}));
    game.TapIngredient("bun bottom");
    game.TapIngredient("fries");
    EXPECT_EQ(Rows(game)[0], "1. Bottom bun" + tick);
    EXPECT_EQ(Rows(game)[6], "7. Fries" + tick);
    EXPECT_EQ(Rows(game)[5], "6. Lemonade") << "not placed yet";
    game.TapIngredient("tomato");  // a mistake: the burger comes apart, the fries stay
    EXPECT_EQ(Rows(game)[0], "1. Bottom bun");
    EXPECT_EQ(Rows(game)[6], "7. Fries" + tick);
    for (const char* part : {"bun bottom", "patty", "cheese", "tomato", "bun top"})
        game.TapIngredient(part);
    game.TapIngredient("drink yellow");
    EXPECT_TRUE(game.LevelOver());
    const std::vector<std::string> rows = Rows(game);
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_NE(rows[i].find(tick), std::string::npos) << "row " << i + 1 << ": " << rows[i];
}

}  // namespace
}  // namespace game_test
