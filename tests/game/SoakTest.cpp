// A long session in one process: order after order with scene loads, purchases and the
// reward panel in between. Whatever a session makes must go with its scene: the objects
// alive on the start screen come back to the same count every time.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/GameFixture.h"
#include "game/LevelProbe.h"
#include "platform/engine/Object.h"

namespace game_test {
namespace {

class Session {
  public:
    explicit Session(GameRun& game) : game_(game) {}

    engine::Node* Named(const std::string& name) {
        engine::Node* found = nullptr;
        game_.World().ForEachRoot([&](engine::Node& root) {
            if (!found) found = root.name == name ? &root : root.FindDeep(name);
        });
        return found;
    }
    void Tap(const std::string& name) {
        engine::Node* node = Named(name);
        ASSERT_TRUE(node) << name;
        game_.Tap(*node);
    }

    // Plays the order on screen to its completion card, tap by tap.
    void PlayOrder() {
        game::LevelProbe probe(game_.World());
        for (int taps = 0; !probe.Over() && taps < 40; ++taps) {
            const std::vector<std::string> accepted = probe.AcceptedIngredients();
            ASSERT_FALSE(accepted.empty());
            game_.TapIngredient(accepted.front());
            game_.Wait(0.2);
        }
        ASSERT_TRUE(probe.Over());
        game_.Wait(3);  // the card opens and takes taps
    }

    // Buys the first ingredient the wallet can pay, if any.
    void BuySomething() {
        Tap("ShowShopPanelNew");
        game_.Wait(0.5);
        for (const char* item : {"drink yellow", "fries", "bread", "egg", "donut pink",
                                 "donut dark", "hot dog bottom", "hot dog middle", "hot dog top"}) {
            engine::Node* cell = Named(item);
            if (!cell || !cell->Child(1)->ActiveSelf()) continue;  // bought
            game_.Tap(*cell->FindDeep("BuyItem"));
            break;
        }
        Tap("HideShopPanelNew");
        game_.Wait(0.5);
    }

    void OpenABox(int box) {
        Tap("OpenRewardPanel");
        game_.Wait(1);
        engine::Node* panel = Named("RewardPanel");
        ASSERT_TRUE(panel);
        engine::Node* slot = panel->Find(std::to_string(box));
        ASSERT_TRUE(slot) << box;
        game_.Tap(*slot);
        // Without a key the slot offers a video, which stops the game while it is up:
        // the player closes it at once.
        if (game_.ads.ShowingRewarded()) game_.ads.FinishRewarded(false);
        game_.Wait(3.5);  // the key, the burst, the coins and the count-up
        Tap("crossCallBack");
        game_.Wait(0.5);
    }

  private:
    GameRun& game_;
};

TEST_F(GameTest, AThousandOrdersLeaveNothingBehind) {
    Session session(game);
    game.Wait(1.5);
    std::vector<int64_t> onStartScreen;
    for (int order = 0; order < 1000; ++order) {
        SCOPED_TRACE("order " + std::to_string(order));
        if (order % 7 == 3) session.BuySomething();
        if (order % 25 == 10) session.OpenABox(order % 9);
        session.Tap("LevelNextStart");
        game.Wait(1);
        session.PlayOrder();
        // Home through the interstitial, which the test's ad network ends at once.
        game.Tap(*game.Ui().complete.panel->FindDeep("Level0"));
        if (game.ads.ShowingInterstitial()) game.ads.CloseInterstitial();
        game.Wait(1);
        onStartScreen.push_back(engine::Object::LiveObjects());
        if (HasFailure()) break;
    }
    ASSERT_EQ(onStartScreen.size(), 1000u);
    // After the first few rounds (the rotation and the shop's state settle), every return
    // to the start screen finds exactly as many objects alive as the tenth did.
    for (size_t i = 10; i < onStartScreen.size(); ++i)
        ASSERT_EQ(onStartScreen[i], onStartScreen[9]) << "after order " << i;
    // The session did what it set out to: it bought its way to new screens and played them.
    const progress::SaveLevel& wallet = *progress::SaveLevel::Instance;
    EXPECT_EQ(wallet.itemPurchased.size(), 9u);
    EXPECT_EQ(wallet.levelsToLoad.size(), 8u);
    EXPECT_GT(game.Coins(), 35.0f);
}

}  // namespace
}  // namespace game_test
