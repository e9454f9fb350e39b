// Taps against the order, mistakes and level completion on the real level screens.

#include <gtest/gtest.h>

#include <vector>

#include "game/GameFixture.h"
#include "game/IngredientTaps.h"

namespace game_test {
namespace {

int Vibrations(GameRun& game) {
    return game.Device().vibrations;
}

void TapAll(GameRun& game, const std::vector<std::string>& names) {
    for (const auto& n : names) game.TapIngredient(n);
}

// Level screen 3: bun bottom, patty, cheese, tomato, bun top, with a drink and fries.
const std::vector<std::string> kLevel3Main = {"bun bottom", "patty", "cheese", "tomato", "bun top"};

struct CompletionCase {
    const char* name;
    std::vector<std::string> taps;  // the last one completes the order
};

class CompletionOrder : public ::testing::TestWithParam<CompletionCase> {
  protected:
    progress_test::TempFolder data;
    GameRun game{data.Path()};
};

TEST_P(CompletionOrder, CompletesOnceOnTheLastAcceptedTap) {
    game.Load(3);
    const auto& taps = GetParam().taps;
    for (size_t i = 0; i + 1 < taps.size(); ++i) {
        game.TapIngredient(taps[i]);
        ASSERT_FALSE(game.LevelOver()) << "after " << taps[i];
    }
    game.TapIngredient(taps.back());
    EXPECT_TRUE(game.LevelOver());
    EXPECT_EQ(game.Items().nodes.customer->GetComponent<engine::Animator>()->GetInteger("Play"), 1);

    // Further taps are ignored; the reward comes once, 2.5 s after the completing tap.
    TapAll(game, {"drink yellow", "fries", "bun bottom"});
    game.Wait(2.3);
    EXPECT_EQ(game.Coins(), 35.0f);
    EXPECT_FALSE(game.Ui().complete.panel->ActiveSelf());
    EXPECT_EQ(game.Ui().top.coinAmount->text, "35")
        << "the label changes with the reward, not at the tap";
    game.Wait(0.3);
    EXPECT_EQ(game.Coins(), 50.0f);
    EXPECT_EQ(game.Ui().top.coinAmount->text, "50");
    EXPECT_TRUE(game.Ui().complete.panel->ActiveSelf());
    game.Wait(5);
    EXPECT_EQ(game.Coins(), 50.0f);
    EXPECT_FLOAT_EQ(game.Items().node().Position().x, -10.0f) << "the order slid away";
}

INSTANTIATE_TEST_SUITE_P(Level3, CompletionOrder,
                         ::testing::Values(CompletionCase{"SidesFirst",
                                                          {"drink yellow", "fries", "bun bottom",
                                                           "patty", "cheese", "tomato", "bun top"}},
                                           CompletionCase{"SideLast",
                                                          {"bun bottom", "patty", "drink yellow",
                                                           "cheese", "tomato", "bun top", "fries"}},
                                           CompletionCase{"MainLast",
                                                          {"bun bottom", "fries", "patty", "cheese",
                                                           "drink yellow", "tomato", "bun top"}}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(GameTest, PlainOrderCompletesOnItsLastPart) {
    game.Load(8);  // the hot dog, no side items
    TapAll(game, {"hot dog bottom", "hot dog middle"});
    EXPECT_FALSE(game.LevelOver());
    game.TapIngredient("hot dog top");
    EXPECT_TRUE(game.LevelOver());
}

TEST_F(GameTest, SideItemTappedTwiceIsNeitherAddedTwiceNorAMistake) {
    game.Load(2);
    game.TapIngredient("drink yellow");
    int buzz = Vibrations(game);
    game.TapIngredient("drink yellow");
    EXPECT_EQ(game.Items().order.SidesAdded(), 1);
    EXPECT_EQ(Vibrations(game), buzz);
    EXPECT_TRUE(game.Items().nodes.sides->Child(0)->ActiveSelf());
}

TEST_F(GameTest, MistakeTakesTheMainItemApartButKeepsSideItems) {
    game.Load(3);
    TapAll(game, {"drink yellow", "bun bottom", "patty", "cheese"});
    game::UIManager& ui = game.Ui();
    EXPECT_EQ(ui.instructionIndex, 3);
    EXPECT_NE(ui.ticket.list->Child(0)->Child(0)->GetComponent<engine::Text>()->text.find("\u2713"),
              std::string::npos);

    game.TapIngredient("lettuce");  // not in this order
    game::ItemManager& items = game.Items();
    EXPECT_EQ(Vibrations(game), 1);
    EXPECT_EQ(items.order.PartsPlaced(), 0);
    for (int i = 0; i < items.nodes.main->ChildCount(); ++i)
        EXPECT_FALSE(items.nodes.main->Child(i)->ActiveSelf());
    EXPECT_TRUE(items.order.SideAdded("drink yellow")) << "side items stay added";
    EXPECT_EQ(items.order.SidesAdded(), 1);
    EXPECT_EQ(ui.instructionIndex, 0);
    EXPECT_EQ(ui.ticket.list->Child(0)->Child(0)->GetComponent<engine::Text>()->text,
              "1. Bottom bun");
    // The sign blinks: shown at 0-0.2 s and 0.4-0.6 s, hidden at the end.
    engine::Node& sign = *ui.menuImages->Child(ui.menuImages->ChildCount() - 1);
    EXPECT_TRUE(sign.ActiveSelf());
    game.Wait(0.25);
    EXPECT_FALSE(sign.ActiveSelf());
    game.Wait(0.2);
    EXPECT_TRUE(sign.ActiveSelf());
    game.Wait(0.25);
    EXPECT_FALSE(sign.ActiveSelf());
    // With the shake over, the picture is back where the scene started it.
    for (int i = 0; i < ui.menuImages->ChildCount(); ++i) {
        engine::Vec3 p = ui.menuImages->Child(i)->LocalPosition(),
                     q = ui.menuImgPos[static_cast<size_t>(i)];
        EXPECT_NEAR(p.x, q.x, 1e-3);
        EXPECT_NEAR(p.y, q.y, 1e-3);
    }

    // The next part expected is the first one again.
    game.TapIngredient("patty");
    EXPECT_EQ(Vibrations(game), 2);
    game.TapIngredient("bun bottom");
    EXPECT_EQ(items.order.PartsPlaced(), 1);
}

// Fast taps place a part again while its squeeze still runs (here after a mistake took
// the item apart): each squeeze starts from the part's resting scale and ends there.
TEST_F(GameTest, APartPlacedAgainMidSqueezeComesBackToItsRestingScale) {
    game.Load(2);
    engine::Node& main = *game.Items().nodes.main;
    std::vector<engine::Vec3> resting;
    for (int i = 0; i < main.ChildCount(); ++i) resting.push_back(main.Child(i)->LocalScale());
    for (int round = 0; round < 3; ++round) {
        TapAll(game, {"bun bottom", "patty"});
        game.TapIngredient("tomato");  // a mistake: the item comes apart mid-squeeze
    }
    TapAll(game, {"bun bottom", "patty"});
    game.Wait(1);  // longer than a squeeze
    for (int i = 0; i < 2; ++i) {
        const engine::Vec3 s = main.Child(i)->LocalScale();
        EXPECT_NEAR(s.x, resting[static_cast<size_t>(i)].x, 1e-5) << main.Child(i)->name;
        EXPECT_NEAR(s.y, resting[static_cast<size_t>(i)].y, 1e-5) << main.Child(i)->name;
    }
}

TEST_F(GameTest, WrongTapsAfterTheMainItemIsDoneDoNothing) {
    game.Load(2);
    TapAll(game, {"bun bottom", "patty", "lettuce", "bun top"});
    ASSERT_TRUE(game.Items().order.MainDone());
    EXPECT_TRUE(game.Ui().menuImages->Child(0)->Child(0)->ActiveSelf()) << "the done mark shows";
    game.TapIngredient("tomato");
    game.TapIngredient("patty");
    EXPECT_EQ(Vibrations(game), 0);
    EXPECT_EQ(game.Items().order.PartsPlaced(), 4);
    EXPECT_FALSE(game.LevelOver());
    game.TapIngredient("drink yellow");
    EXPECT_TRUE(game.LevelOver());
}

TEST_F(GameTest, SideButtonNotInTheOrderIsAMistakeEveryTime) {
    game.Load(7);  // donuts
    game::ItemManager& items = game.Items();
    // A button whose name merely contains "donut dark" is the dark donut's button.
    game.IngredientButton("donut dark").name = "big donut dark";
    game.TapIngredient("big donut dark");
    EXPECT_TRUE(items.order.SideAdded("donut dark"));
    EXPECT_EQ(Vibrations(game), 0);
    // The other side names must match exactly.
    game.IngredientButton("donut pink").name = "donut pink big";
    game.TapIngredient("donut pink big");
    EXPECT_FALSE(items.order.SideAdded("donut pink"));
    EXPECT_EQ(Vibrations(game), 1) << "an unknown main part is a mistake";

    game.Load(2);
    game.Ui().ingredients.node->Child(0)->name = "fries";  // a fries button on a drink-only level
    game.Tap(*game.Ui().ingredients.node->Child(0));
    game.Tap(*game.Ui().ingredients.node->Child(0));
    EXPECT_EQ(Vibrations(game), 3);
}

TEST_F(GameTest, RewardIsHalfOnTheFirstLevelAndLostWhenLeavingEarly) {
    progress::PlayerPrefs::SetInt("TUTORIAL", 1);
    game.Load(1);
    TapAll(game, {"bun bottom", "patty", "cheese", "bun top"});
    ASSERT_TRUE(game.LevelOver());
    game.Wait(2.5);
    EXPECT_EQ(game.Coins(), 42.5f);
    EXPECT_EQ(game.Ui().top.coinAmount->text, "42.5");

    game.Load(2);
    TapAll(game, {"bun bottom", "patty", "lettuce", "bun top", "drink yellow"});
    game.Wait(1.0);
    game.Ui().Level0();  // leave before the completion screen
    game.Wait(3.0);
    EXPECT_EQ(game.Coins(), 42.5f);
    EXPECT_EQ(game.World().ActiveSceneIndex(), 0);
}

TEST_F(GameTest, ResultButtonsWalkTheRotation) {
    progress::SaveLevel& wallet = *progress::SaveLevel::Instance;
    game.Load(3);
    // Set once the scene has started: its start reads the save file back.
    wallet.levelsToLoad = {1, 2, 3};
    wallet.nextLevelIndex = 2;
    TapAll(game, {"bun bottom", "patty", "cheese", "tomato", "bun top", "drink yellow", "fries"});
    game.Wait(2.9);  // the card opens 2.5 s after the last tap and takes taps 0.3 s later
    game.Tap(*game.Ui().complete.panel->FindDeep("LevelNext"));
    game.Wait(0.1);
    EXPECT_EQ(game.World().ActiveSceneIndex(), 1)
        << "past the last entry the rotation wraps to its first";
    EXPECT_EQ(wallet.nextLevelIndex, 0);
    game.Ui().LevelRestart();
    game.Wait(0.1);
    EXPECT_EQ(game.World().ActiveSceneIndex(), 1);
    EXPECT_EQ(wallet.nextLevelIndex, 0) << "restart does not move the rotation";
}

TEST_F(GameTest, CoveredButtonsDoNotReceiveTaps) {
    game.Load(2);
    game.Ui().complete.panel->SetActive(true);  // its backdrop covers the ingredient panel
    game.TapIngredient("bun bottom");
    EXPECT_EQ(game.Items().order.PartsPlaced(), 0);
}

// The ingredient buttons' handler judges the button it was handed, whatever else the
// event system has selected: the part placed and the button shaken for a wrong one are
// always the one pressed.
TEST_F(GameTest, TheHandlerJudgesTheButtonItWasHandedNotTheSelection) {
    game.Load(2);
    auto& taps = *game.Find<game::IngredientTaps>();
    auto pressed = [&](const char* name) -> engine::Button& {
        return *game.IngredientButton(name).GetComponent<engine::Button>();
    };
    game.World().Events().SetSelected(&game.IngredientButton("tomato"));
    taps.OnTap(pressed("bun bottom"));
    EXPECT_EQ(game.Items().order.PartsPlaced(), 1) << "the bottom bun went on";
    EXPECT_EQ(Vibrations(game), 0) << "the tomato selected was not tapped";

    game.World().Events().SetSelected(&game.IngredientButton("patty"));
    taps.OnTap(pressed("tomato"));
    EXPECT_EQ(game.Items().order.PartsPlaced(), 0) << "the tomato is a mistake";
    EXPECT_EQ(Vibrations(game), 1);
}

}  // namespace
}  // namespace game_test
