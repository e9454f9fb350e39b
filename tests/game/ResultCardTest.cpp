// The result cards: the stars that rate the order, the wallet's total, the moment
// after opening in which they take no taps, and the customer's reactions.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "game/GameFixture.h"
#include "progress/CoinText.h"
#include "progress/PlayerPrefs.h"

namespace game_test {
namespace {

// Plays scene 2 to a win or a loss and checks what the player then sees: stars, coin total, which
// taps are taken and how the customer reacts. This list is the order that wins it, with the main
// parts in the sequence the game expects and the drink last, so tapping it through from a fresh
// load completes the level without a mistake. The card opens 2.5 s after the last tap, and the
// waits are chosen to fall before or after that moment. A loss is reached by nearly emptying the
// timer and letting a tick pass.
const std::vector<std::string> kLevel2 = {"bun bottom", "patty", "lettuce", "bun top",
                                          "drink yellow"};

// The card's stars fill and its wallet counts up within this once it has opened.
constexpr double kCardShow = 3;

// Gives the sprite paths in child order, so a comparison also checks that the full stars come
// before the empty ones. Each child must have an Image, as its pointer is used unchecked.
std::vector<std::string> StarPictures(game::UIManager& ui) {
    std::vector<std::string> pictures;
    for (int i = 0; i < ui.levelCompleteStars->ChildCount(); ++i)
        pictures.push_back(
            ui.levelCompleteStars->Child(i)->GetComponent<engine::Image>()->sprite.resourcePath);
    return pictures;
}

TEST_F(GameTest, TheCompletionCardRatesTheOrderAndShowsTheNewTotal) {
    game.Load(2);
    game.TapIngredient("patty");  // a mistake
    for (const std::string& part : kLevel2) game.TapIngredient(part);
    game.Wait(2.6 + kCardShow);
    game::UIManager& ui = game.Ui();
    ASSERT_TRUE(ui.complete.panel->ActiveSelf());
    EXPECT_EQ(StarPictures(ui), (std::vector<std::string>{"UI/star", "UI/star", "UI/star-empty"}));
    EXPECT_EQ(ui.coinAmountLevelComplete->text, "50") << "35 and the 15 just paid";
    EXPECT_FALSE(ui.top.coinPanel->ActiveSelf());

    progress_test::TempFolder other;
    GameRun clean(other.Path());
    clean.Load(2);
    for (const std::string& part : kLevel2) clean.TapIngredient(part);
    clean.Wait(2.6 + kCardShow);
    EXPECT_EQ(StarPictures(clean.Ui()),
              (std::vector<std::string>{"UI/star", "UI/star", "UI/star"}));
}

// The bar only shows the time left: drawn emptier than it is, it costs no star.
TEST_F(GameTest, TheStarsReadTheTimeLeftNotTheBar) {
    game.Load(2);
    for (const std::string& part : kLevel2) game.TapIngredient(part);
    ASSERT_TRUE(game.LevelOver());
    game.Ui().timerImage->SetFillAmount(0.1f);
    game.Wait(2.6 + kCardShow);
    EXPECT_EQ(StarPictures(game.Ui()), (std::vector<std::string>{"UI/star", "UI/star", "UI/star"}));
}

// The card's reward line and the payment are the same amount, on the half-paying first
// level as on the others.
TEST_F(GameTest, TheCardsRewardLineSaysWhatTheOrderPaid) {
    progress::PlayerPrefs::SetInt("TUTORIAL", 1);
    struct Case {
        int scene;
        std::vector<std::string> order;
    };
    const Case cases[] = {{1, {"bun bottom", "patty", "cheese", "bun top"}}, {2, kLevel2}};
    for (const Case& c : cases) {
        SCOPED_TRACE("level screen " + std::to_string(c.scene));
        game.Load(c.scene);
        const float before = game.Coins();
        for (const std::string& part : c.order) game.TapIngredient(part);
        game.Wait(2.6);
        const engine::Node* line = game.Ui().complete.panel->Find("Card/Reward/Amount");
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->GetComponent<engine::Text>()->text,
                  "+" + progress::CoinText(game.Coins() - before));
    }
}

TEST(WonOrder, TheCardsLineSaysWhatItsStarsSay) {
    struct Case {
        int mistakes;
        double waitFirst;  // seconds of the level gone before the order is built
        int stars;
        const char* line;
    };
    const Case cases[] = {
        {0, 0, 3, "The customer loves it!"},
        {1, 0, 2, "The customer is happy."},
        {1, 16, 1, "The customer waited a while."},  // under half of the 30 s left
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stars);
        progress_test::TempFolder folder;
        GameRun run(folder.Path());
        run.Load(2);
        run.Wait(c.waitFirst);
        for (int i = 0; i < c.mistakes; ++i) run.TapIngredient("tomato");
        for (const std::string& part : kLevel2) run.TapIngredient(part);
        run.Wait(2.6 + kCardShow);  // the stars fill one by one
        game::UIManager& ui = run.Ui();
        ASSERT_TRUE(ui.complete.panel->ActiveSelf());
        const std::vector<std::string> pictures = StarPictures(ui);
        EXPECT_EQ(std::count(pictures.begin(), pictures.end(), "UI/star"), c.stars);
        EXPECT_EQ(ui.complete.panel->FindDeep("Message")->GetComponent<engine::Text>()->text,
                  c.line);
    }
}

TEST(WonOrder, RestartAndCancelTakeNoTapsWhileItIsCelebrated) {
    for (const char* control : {"LevelRestart", "Level0"}) {
        SCOPED_TRACE(control);
        progress_test::TempFolder folder;
        GameRun run(folder.Path());
        run.Load(2);
        for (const std::string& part : kLevel2) run.TapIngredient(part);
        run.Wait(1.0);
        game::UIManager& ui = run.Ui();
        engine::Node* button = std::string(control) == "LevelRestart"
                                   ? ui.top.restartPanel->FindDeep(control)
                                   : ui.cancelButton.Get();
        ASSERT_NE(button, nullptr);
        run.Tap(*button);
        run.Wait(1.6);
        EXPECT_EQ(run.World().ActiveSceneIndex(), 2) << "the tap left the won level";
        EXPECT_TRUE(run.Ui().complete.panel->ActiveSelf());
        EXPECT_EQ(run.Coins(), 50.0f) << "35 and the 15 of the won order";
    }
}

// Taps through the event system on the card's Menu button, `after` seconds after the
// card opened: the first 0.3 s belong to the finger that was already on its way.
TEST_F(GameTest, AResultCardTakesNoTapsInItsFirstTenthsOfASecond) {
    struct Case {
        const char* panel;
        double after;
        bool leaves;
    };
    const Case cases[] = {
        {"failed", 0, false},   {"failed", 0.2, false},   {"failed", 0.35, true},
        {"complete", 0, false}, {"complete", 0.2, false}, {"complete", 0.35, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.panel) + " card, " + std::to_string(c.after) +
                     " s after it opened");
        game.Load(2);
        game::UIManager& ui = game.Ui();
        engine::Node* panel = nullptr;
        if (std::string(c.panel) == "failed") {
            ui.clock.SetLeft(0.001f);
            for (int i = 0; i < 600 && !ui.levelFailedPanel->ActiveSelf(); ++i)
                game.World().Frame(kFrame);
            panel = ui.levelFailedPanel.Get();
        } else {
            for (const std::string& part : kLevel2) game.TapIngredient(part);
            for (int i = 0; i < 600 && !ui.complete.panel->ActiveSelf(); ++i)
                game.World().Frame(kFrame);
            panel = ui.complete.panel.Get();
        }
        game.Wait(c.after);
        game.Tap(*panel->FindDeep("Level0"));
        game.Wait(0.1);
        EXPECT_EQ(game.World().ActiveSceneIndex(), c.leaves ? 0 : 2);
        // The way home showed an interstitial, and the game stands still until it goes.
        if (game.ads.ShowingInterstitial()) game.ads.CloseInterstitial();
    }
}

int Reaction(GameRun& game, const char* parameter) {
    return game.Items().nodes.customer->GetComponent<engine::Animator>()->GetInteger(parameter);
}

TEST_F(GameTest, TheCustomerFrownsAtAMistakeIsSadAtTimeUpAndHappyAtAWin) {
    game.Load(2);
    game.TapIngredient("patty");
    EXPECT_EQ(Reaction(game, "Mistake"), 1);
    game.Wait(0.5);
    game.TapIngredient("patty");  // another one keeps the frown on
    game.Wait(0.6);
    EXPECT_EQ(Reaction(game, "Mistake"), 1);
    game.Wait(0.5);
    EXPECT_EQ(Reaction(game, "Mistake"), 0) << "the frown passes";

    game.Ui().clock.SetLeft(0.001f);
    game.Wait(0.2);
    EXPECT_EQ(Reaction(game, "Play"), 2);
    // The time's-up card shows no customer of its own: the one in the scene reacts.
    for (int i = 0; i < game.Ui().levelFailedPanel->ChildCount(); ++i) {
        if (auto* image = game.Ui().levelFailedPanel->Child(i)->GetComponent<engine::Image>()) {
            EXPECT_EQ(image->sprite.resourcePath.find("customer"), std::string::npos);
        }
    }

    game.Load(2);
    for (const std::string& part : kLevel2) game.TapIngredient(part);
    EXPECT_EQ(Reaction(game, "Play"), 1);
}

}  // namespace
}  // namespace game_test
