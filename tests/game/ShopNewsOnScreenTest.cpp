// The start screen's badges and the completion card's shop news, on the real scenes.

#include <gtest/gtest.h>

#include "game/CompletionCard.h"
#include "game/GameFixture.h"
#include "progress/PlayerPrefs.h"
#include "progress/PrefKeys.h"
#include "progress/SaveJson.h"
#include "scenes/StartBadges.h"

namespace game_test {
namespace {

// Roots are walked in order and the first match wins, so later roots are visited but no longer
// searched. Inactive nodes are found too, which lets the tests look up a badge that is hidden.
engine::Node& Named(GameRun& game, const char* name) {
    engine::Node* found = nullptr;
    game.World().ForEachRoot([&](engine::Node& root) {
        if (!found) found = root.FindDeep(name);
    });
    EXPECT_NE(found, nullptr) << name;
    return *found;
}

// The balance goes through the save file because a scene's start reads that file back; a value set
// only in memory would be lost at the next Load.
void SetCoins(float coins) {
    progress::SaveLevel::Instance->coinNumber = coins;
    progress::SaveJson::Instance->SaveAndReload();
}

TEST_F(GameTest, TheShopBadgeShowsWhileAnIngredientCanBeBought) {
    game.Wait(0.1);
    engine::Node& badge = Named(game, "ShopBadge");
    EXPECT_TRUE(badge.ActiveSelf()) << "the 35 starting coins buy bread, an egg or a lemonade";
    SetCoins(29);
    // Slightly more than one look interval, so the badge has looked again since the coins changed.
    game.Wait(scenes::Badge::kLookEvery + 0.05);
    EXPECT_FALSE(badge.ActiveSelf()) << "the cheapest costs 30";
    SetCoins(30);
    game.Wait(scenes::Badge::kLookEvery + 0.05);
    EXPECT_TRUE(badge.ActiveSelf());
    // Both purchases are needed: only then is the cheapest item left priced at 35, above the 30
    // coins set here.
    for (const char* name : {"bread", "egg"}) progress::SaveLevel::Instance->BuyShopItem(name);
    game.Wait(scenes::Badge::kLookEvery + 0.05);
    EXPECT_FALSE(badge.ActiveSelf()) << "bought: the next costs 35";
}

TEST_F(GameTest, TheRewardsBadgeShowsWhileABoxCanBeOpened) {
    game.Wait(0.1);
    engine::Node& badge = Named(game, "RewardsBadge");
    EXPECT_TRUE(badge.ActiveSelf()) << "the first opening gives two keys";
    const char* keys = progress::PrefKeys::kPuzzleGameUnlockedKeysAmount;
    progress::PlayerPrefs::SetInt(keys, 0);
    game.Wait(scenes::Badge::kLookEvery + 0.05);
    EXPECT_FALSE(badge.ActiveSelf()) << "no key, no box to open";
    progress::PlayerPrefs::SetInt(keys, 1);
    game.Wait(scenes::Badge::kLookEvery + 0.05);
    EXPECT_TRUE(badge.ActiveSelf());
}

// Wins level screen 2 (15 coins) and opens its card.
void WinLevelTwo(GameRun& game) {
    game.Load(2);
    for (const char* part : {"bun bottom", "patty", "lettuce", "bun top", "drink yellow"})
        game.TapIngredient(part);
    ASSERT_TRUE(game.LevelOver());
    // The card opens 2.5 s after the completing tap.
    game.Wait(2.6);
    ASSERT_TRUE(game.Ui().complete.panel->ActiveSelf());
}

TEST_F(GameTest, TheCardHasShopNewsWhenTheRewardFirstReachesTheCheapestIngredient) {
    struct Case {
        float coins;
        bool news;
    };
    // With the cheapest ingredient at 30 and a reward of 15: 20 becomes 35 and 15 becomes exactly
    // 30, both crossing the price; 14 stops at 29; 35 could already pay before the reward, so
    // nothing is new.
    for (const Case& c : {Case{20, true}, Case{15, true}, Case{14, false}, Case{35, false}}) {
        SetCoins(c.coins);
        WinLevelTwo(game);
        engine::Node& news = Named(game, "ShopNews");
        EXPECT_EQ(news.ActiveSelf(), c.news) << c.coins << " coins before the reward";
        // The label holds its text even when the news is hidden; only the node's active state
        // differs between cases.
        EXPECT_EQ(news.Find("Label")->GetComponent<engine::Text>()->text,
                  "New orders in the shop!");
    }
}

}  // namespace
}  // namespace game_test
