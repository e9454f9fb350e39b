// Every coin label on the screen shows the wallet as it is: whichever panel is open, and
// whatever changed the balance, the labels under the panel and on it read the new balance
// by the next frame.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/GameFixture.h"
#include "platform/engine/Widgets.h"
#include "progress/CoinText.h"
#include "progress/SaveJson.h"
#include "progress/SaveLevel.h"
#include "shop/ShopPanelUpgrade.h"

namespace {

using engine::Node;
using game_test::kFrame;

class CoinLabels : public game_test::GameTest {
  protected:
    std::string Text(const std::string& node, const std::string& parent = "") {
        Node* found = nullptr;
        game.World().ForEachRoot([&](Node& root) {
            if (found) return;
            std::vector<engine::Text*> labels;
            root.GetComponentsInChildren(labels);
            for (engine::Text* label : labels)
                if (label->node().name == node &&
                    (parent.empty() || label->node().Parent()->name == parent)) {
                    found = &label->node();
                    break;
                }
        });
        if (!found) {
            ADD_FAILURE() << "no label " << parent << "/" << node;
            return {};
        }
        return found->GetComponent<engine::Text>()->text;
    }
    std::string StartLabel() { return Text("CoinMainMenuShop"); }
    std::string IngredientCard() { return Text("Amount", "Coins"); }
    std::string UpgradeCard() {
        return game.Ui().getMorePanel->GetComponent<shop::ShopPanelUpgrade>()->coinLabel->text;
    }
    void Tap(const std::string& name) {
        Node* node = nullptr;
        game.World().ForEachRoot([&](Node& root) {
            if (!node) node = root.FindDeep(name);
        });
        ASSERT_TRUE(node) << name;
        game.Tap(*node);
    }
    // Another writer of the wallet than the screen's own controls: in memory and on disk.
    void Pay(float coins) {
        progress::SaveLevel::Instance->coinNumber = coins;
        progress::SaveJson::Instance->SaveAndReload();
        game.World().Frame(kFrame);
    }
};

TEST_F(CoinLabels, TheStartScreensLabelUnderEveryPanelFollowsTheWallet) {
    struct Case {
        const char* panel;
        std::function<void()> open;
        std::function<std::string()> panelsOwn;  // null: the panel has no coin label
        const char* own2500;                     // how the panel's own shows 2500 coins
    };
    const std::vector<Case> cases = {
        {"no panel", [] {}, nullptr, ""},
        {"the ingredient shop", [&] { Tap("ShowShopPanelNew"); }, [&] { return IngredientCard(); },
         "2.5K"},
        {"the upgrade shop",
         [&] {
             Tap("ShowShopPanelNew");
             Tap("ShowGetMorePanel");
         },
         [&] { return UpgradeCard(); }, "2500"},
        {"the reward panel", [&] { Tap("OpenRewardPanel"); }, nullptr, ""},
        {"the settings panel", [&] { Tap("ShowSettingsPanel"); }, nullptr, ""},
    };
    float coins = 7.5f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.panel);
        game.Relaunch();
        c.open();
        coins += 30;
        Pay(coins);
        EXPECT_EQ(StartLabel(), progress::CoinText(coins));
        if (c.panelsOwn) {
            EXPECT_EQ(c.panelsOwn(), progress::CoinText(coins));
        }
        Pay(2500);
        EXPECT_EQ(StartLabel(), "2.5K");
        if (c.panelsOwn) {
            EXPECT_EQ(c.panelsOwn(), c.own2500);
        }
    }
}

// An unlock in the upgrade shop pays from the wallet: the labels under the shop show what
// is left at once, not when it closes.
TEST_F(CoinLabels, AnUnlockShowsOnTheLabelsUnderTheUpgradeShop) {
    Tap("ShowShopPanelNew");
    Tap("ShowGetMorePanel");
    Tap("purchaseItemCallBack");
    game.Wait(3);
    ASSERT_FLOAT_EQ(game.Coins(), 25);
    EXPECT_EQ(UpgradeCard(), "25");
    EXPECT_EQ(StartLabel(), "25");
    Tap("HideGetMorePanel");
    EXPECT_EQ(IngredientCard(), "25") << "shown again, the ingredient shop's card";
}

}  // namespace
