// The completion card comes alive: its stars fill one by one with a chime, the coins
// earned fly into its wallet, which counts up; and a wrong tap's button shakes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "game/CompletionCard.h"
#include "game/GameFixture.h"
#include "game/WrongButton.h"
#include "platform/engine/Widgets.h"
#include "progress/PlayerPrefs.h"
#include "services/Sounds.h"

namespace game_test {
namespace {

// Counts the children whose image holds the filled-star sprite at this moment, so the result
// changes as the card swaps sprites; every child of the stars node must carry an Image.
int Lit(GameRun& game) {
    engine::Node& stars = *game.Ui().levelCompleteStars;
    int lit = 0;
    for (int i = 0; i < stars.ChildCount(); ++i)
        if (stars.Child(i)->GetComponent<engine::Image>()->sprite.resourcePath ==
            game::CompletionCard::kStarSprite)
            ++lit;
    return lit;
}

// Counts over everything the run has played so far, so a test interested in one stretch takes the
// count before it and subtracts.
long Heard(GameRun& game, const char* effect) {
    const std::vector<std::string>& heard = game.Audio().effects;
    return std::count(heard.begin(), heard.end(), effect);
}

// Wins level screen 2 (15 coins) without a mistake and waits for its card to open.
game::CompletionCard& WinLevelTwo(GameRun& game) {
    game.Load(2);
    for (const char* part : {"bun bottom", "patty", "lettuce", "bun top", "drink yellow"})
        game.TapIngredient(part);
    // Opening is polled frame by frame, so the caller gets the card in the first frame that
    // reports it open and can time the stars from there.
    game::CompletionCard& card = *game.Find<game::CompletionCard>();
    while (!card.Opened()) game.Wait(game_test::kFrame);
    return card;
}

TEST_F(GameTest, TheCardsStarsFillOneByOneEachWithAChime) {
    game::CompletionCard& card = WinLevelTwo(game);
    EXPECT_EQ(Lit(game), 0) << "the stars start empty";
    const long chimesBefore = Heard(game, services::Sounds::kStarFill);
    // The extra 0.02 s puts the check just past the first star's moment, and the waits of exactly
    // one step below keep that margin for the second and third.
    game.Wait(game::CompletionCard::kFirstStar + 0.02);
    EXPECT_EQ(Lit(game), 1);
    game.Wait(game::CompletionCard::kStarStep);
    EXPECT_EQ(Lit(game), 2);
    game.Wait(game::CompletionCard::kStarStep);
    EXPECT_EQ(Lit(game), 3) << "a quick order without a mistake earns all three";
    // A further second shows that the show stops at three: no star goes out and no chime repeats.
    game.Wait(1);
    EXPECT_EQ(Lit(game), 3);
    EXPECT_EQ(card.StarsShown(), 3);
    EXPECT_EQ(Heard(game, services::Sounds::kStarFill) - chimesBefore, 3);
}

TEST_F(GameTest, TheCoinsEarnedFlyIntoTheCardsWalletWhichCountsUpCoinByCoin) {
    WinLevelTwo(game);
    engine::Text& wallet = *game.Ui().coinAmountLevelComplete;
    EXPECT_EQ(wallet.text, "35") << "what the wallet held before the reward";
    EXPECT_FLOAT_EQ(game.Coins(), 50) << "paid already: the show only shows it";
    // A text is added only when it differs from the last one, so a skipped, repeated or backward
    // count would change this list.
    std::vector<std::string> shown{wallet.text};
    int most = 0;
    engine::Node* layer = game.Ui().complete.panel->Find("CardCoins");
    ASSERT_NE(layer, nullptr);
    for (int frame = 0; frame < 4 * 60; ++frame) {
        game.Wait(kFrame);
        // Sampled after each frame, the peak reaches 15 only if all the coins are in the layer
        // together.
        most = std::max(most, layer->ChildCount());
        if (wallet.text != shown.back()) shown.push_back(wallet.text);
    }
    EXPECT_EQ(most, 15) << "fifteen coins in the air";
    EXPECT_EQ(layer->ChildCount(), 0) << "every coin landed";
    std::vector<std::string> expected;
    for (int coins = 35; coins <= 50; ++coins) expected.push_back(std::to_string(coins));
    EXPECT_EQ(shown, expected);
}

TEST_F(GameTest, TheFirstLevelsHalfCoinComesWithTheLastLanding) {
    // Set before the load, with the value a finished tutorial leaves behind, so the level is
    // played as by a returning player.
    progress::PlayerPrefs::SetInt("TUTORIAL", 1);
    game.Load(1);
    for (const char* part : {"bun bottom", "patty", "cheese", "bun top"}) game.TapIngredient(part);
    game::CompletionCard& card = *game.Find<game::CompletionCard>();
    while (!card.Opened()) game.Wait(kFrame);
    engine::Text& wallet = *game.Ui().coinAmountLevelComplete;
    std::vector<std::string> shown{wallet.text};
    for (int frame = 0; frame < 4 * 60; ++frame) {
        game.Wait(kFrame);
        if (wallet.text != shown.back()) shown.push_back(wallet.text);
    }
    // The reward is 7.5: seven whole steps lead from 35 to 42, and the remaining half gives 42.5.
    EXPECT_EQ(shown,
              (std::vector<std::string>{"35", "36", "37", "38", "39", "40", "41", "42", "42.5"}));
}

TEST_F(GameTest, TheButtonOfAWrongTapShakesAndComesToRest) {
    game.Load(2);
    // This order goes bun bottom, patty, lettuce, so lettuce tapped second is out of turn.
    engine::Node& right = game.IngredientButton("bun bottom");
    engine::Node& wrong = game.IngredientButton("lettuce");
    game.TapIngredient("bun bottom");
    EXPECT_FLOAT_EQ(right.LocalEulerAngles().z, 0) << "a right tap does not shake";
    game.TapIngredient("lettuce");  // and one frame of its shake
    EXPECT_GT(std::abs(wrong.LocalEulerAngles().z), 1.0f);
    game.Wait(6 * game::WrongButton::kStep);
    EXPECT_NEAR(wrong.LocalEulerAngles().z, 0, 1e-3);
    EXPECT_FLOAT_EQ(right.LocalEulerAngles().z, 0);
}

}  // namespace
}  // namespace game_test
