// Scripts against the real start screen's shops: taps reach the panels' buttons by their
// names, and `drag` on the upgrade shop's grid reaches its paged scroll view.

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "app/ScriptedGame.h"
#include "platform/engine/RectTransform.h"
#include "shop/ScrollSnapRect.h"
#include "shop/ShopPanelUpgrade.h"

namespace {

class ShopScript : public app_test::ScriptedGameTest {
  protected:
    int Run(const std::string& text) { return ScriptedGameTest::Run(text, "shop.txt"); }
    // Looked up at each call rather than kept, since a test may load the scene again between
    // calls.
    shop::ShopPanelUpgrade& Upgrades() {
        return *game.Ui().getMorePanel->GetComponent<shop::ShopPanelUpgrade>();
    }
    engine::Vec2 Content() { return Upgrades().PanelHolder->rectTransform()->AnchoredPosition(); }
};

TEST_F(ShopScript, ADragOnTheUpgradeShopsGridGlidesBackToItsOnePage) {
    for (const char* drag : {"drag ScrollSnap -150 0 0.2", "drag ScrollSnap 400 0 0.8"}) {
        SCOPED_TRACE(drag);
        // Each drag starts from a newly loaded scene, so the first one's scrolling cannot carry
        // over into the second.
        game.Load(0);
        ASSERT_EQ(Run(std::string("tap ShowShopPanelNew\ntap ShowGetMorePanel\nwait 0.5\n") + drag +
                      "\n"),
                  0)
            << error;
        auto& snap = *Upgrades().ScrollSnap->GetComponent<shop::ScrollSnapRect>();
        // These checks must come before the wait below, which gives the glide time to end. The
        // non-zero offset proves that the drag moved something; without it, the final check for 0
        // would also pass for a drag that did nothing.
        EXPECT_TRUE(snap.Gliding()) << "the drag ended on the scroll view";
        EXPECT_NE(Content().x, 0) << "and had moved its content";
        EXPECT_EQ(shop::ScrollSnapRect::_currentPage, 0);
        game.Wait(1);
        EXPECT_FLOAT_EQ(Content().x, 0);
        EXPECT_FALSE(snap.Gliding());
    }
}

TEST_F(ShopScript, TapsBuyAnIngredientByItsNameAndOpenEveryPanel) {
    ASSERT_EQ(Run("tap ShowShopPanelNew\ntap drink yellow/BuyItem\ntap ShowShopPanel\n"
                  "tap HideShopPanel\ntap ShowGetMorePanel\ntap HideGetMorePanel\n"
                  "tap HideShopPanelNew\n"),
              0)
        << error;
    // Comparing the whole list also fails on a second purchase or a duplicate.
    EXPECT_EQ(progress::SaveLevel::Instance->itemPurchased,
              std::vector<std::string>{"drink yellow"});
    EXPECT_FLOAT_EQ(game.Coins(), 0);
    EXPECT_FALSE(game.Ui().shopPanelNew->ActiveSelf());
    EXPECT_TRUE(game.Ui().shopButton->ActiveSelf());
}

// The script still returns 0 when its tap is blocked, so only the scene index tells whether PLAY
// was reached.
TEST_F(ShopScript, AButtonUnderAnOpenPanelIsNotReached) {
    // The shop's dim covers the start screen: PLAY is not tapped through it.
    ASSERT_EQ(Run("tap ShowShopPanelNew\ntap LevelNextStart\n"), 0) << error;
    // Lets frames run first, so that a scene change started by the tap would show in the index.
    game.Wait(0.1);
    EXPECT_EQ(game.World().ActiveSceneIndex(), 0);
}

}  // namespace
