#pragma once
// The real start screen with its shops, opened and tapped through the same input path
// as a finger.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/GameFixture.h"
#include "platform/engine/RectTransform.h"
#include "platform/engine/Widgets.h"
#include "progress/PlayerPrefs.h"
#include "progress/PrefKeys.h"
#include "progress/SaveJson.h"
#include "shop/ScrollSnapRect.h"
#include "shop/ShopManager.h"
#include "shop/ShopPanelUpgrade.h"

namespace shop_test {

using engine::Node;

class ShopTest : public game_test::GameTest {
  protected:
    game_test::GameRun& Game() { return game; }
    progress::SaveLevel& Wallet() { return *progress::SaveLevel::Instance; }
    // Sets the balance the way a wallet change does: in memory and on disk.
    void SetCoins(float coins) {
        Wallet().coinNumber = coins;
        progress::SaveJson::Instance->SaveAndReload();
    }

    // The controller's panels and the shop button, which the start screen sets.
    Node& Set(const engine::Ref<Node>& node, const char* field) {
        if (!node) ADD_FAILURE() << "the controller's " << field << " is not set";
        return *node;
    }
    Node& ShopPanelNew() { return Set(game.Ui().shopPanelNew, "shopPanelNew"); }
    Node& GetMorePanel() { return Set(game.Ui().getMorePanel, "getMorePanel"); }
    Node& HelpPanel() { return Set(game.Ui().shopPanel, "shopPanel"); }
    Node& ShopButton() { return Set(game.Ui().shopButton, "shopButton"); }
    // The first node of that name under `root`, active or not.
    Node& In(Node& root, const std::string& name) {
        Node* found = root.FindDeep(name);
        if (!found) ADD_FAILURE() << "no " << name << " under " << root.name;
        return *found;
    }

    // ---- the ingredient shop
    void OpenShop() { game.Tap(ShopButton()); }
    Node& Offer(const std::string& ingredient) { return In(ShopPanelNew(), ingredient); }
    void Buy(const std::string& ingredient) { game.Tap(In(Offer(ingredient), "BuyItem")); }
    engine::Text& Price(const std::string& ingredient) {
        return *In(Offer(ingredient), "BuyItem").Child(1)->GetComponent<engine::Text>();
    }
    // Both lock icons of the offer are showing.
    bool Locked(const std::string& ingredient) {
        Node& offer = Offer(ingredient);
        EXPECT_EQ(offer.Child(1)->ActiveSelf(), offer.Child(2)->ActiveSelf()) << ingredient;
        return offer.Child(1)->ActiveSelf();
    }
    std::string StartLabel() { return game.Ui().coinMainMenuShop->text; }
    std::string CardLabel() {
        return In(In(ShopPanelNew(), "Coins"), "Amount").GetComponent<engine::Text>()->text;
    }

    // ---- the upgrade shop
    void OpenUpgrades() {
        if (!ShopPanelNew().ActiveSelf()) OpenShop();
        game.Tap(In(ShopPanelNew(), "ShowGetMorePanel"));
    }
    void CloseUpgrades() { game.Tap(In(GetMorePanel(), "HideGetMorePanel")); }
    shop::ShopPanelUpgrade& Upgrades() {
        return *GetMorePanel().GetComponent<shop::ShopPanelUpgrade>();
    }
    Node& Item(int no) { return *Upgrades().allBallItem.at(static_cast<size_t>(no)); }
    bool Shows(int no, const char* child) { return In(Item(no), child).ActiveSelf(); }
    Node& RandomButton() { return In(GetMorePanel(), "purchaseItemCallBack"); }
    bool Green() {
        const bool green = In(RandomButton(), "ImageGreen").ActiveSelf();
        EXPECT_NE(green, In(RandomButton(), "ImageRed").ActiveSelf()) << "one colour at a time";
        return green;
    }
    std::string PriceLabel() { return Upgrades().menuBallPrice->text; }
    std::string Preview() {
        return Upgrades().ItemPreview->GetComponent<engine::Image>()->sprite.resourcePath;
    }
    static int Pref(const std::string& key) { return progress::PlayerPrefs::GetInt(key); }
    static void Own(int no) {
        progress::PlayerPrefs::SetInt(progress::PrefKeys::UpgradeItemKey(no), 1);
    }
    static bool Owned(int no) { return Pref(progress::PrefKeys::UpgradeItemKey(no)) == 1; }
    // How many roulette flashes light up while `seconds` pass, frame by frame.
    int FlashesDuring(double seconds) {
        int flashes = 0;
        const long frames = std::lround(seconds / game_test::kFrame);
        for (long f = 0; f < frames; ++f) {
            const bool before = AnyGlow();
            game.World().Frame(game_test::kFrame);
            if (!before && AnyGlow()) ++flashes;
        }
        return flashes;
    }
    bool AnyGlow() {
        for (const auto& item : Upgrades().allBallItem)
            if (item && item->Find("imgGlow")->ActiveSelf()) return true;
        return false;
    }
};

}  // namespace shop_test
