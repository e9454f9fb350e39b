#pragma once
// The ingredient shop on the start screen. The shop node's first child holds one node
// per ingredient, named as the purchase is recorded ("drink yellow"); each has its two
// lock icons at children 1 and 2 and a buy button whose child 1 is the price label.
// The price lives only in that label. Buying takes the coins, records the ingredient
// (which may open level screens) and hides the locks; there is no selling.

#include <optional>
#include <string_view>

#include "platform/engine/Component.h"
#include "platform/engine/Core.h"
#include "platform/engine/Object.h"

namespace shop {

class ShopManager final : public engine::ComponentOf<ShopManager> {
  public:
    // The node whose progress::CoinLabels (the screen controller's) show the start
    // screen's coins: that label is refreshed after a purchase.
    engine::Ref<engine::Node> coinLabels;
    // How a buy button tells what a tap on it would do, set by the scene: its tint when
    // the wallet holds the price, when it does not, and once the item is bought. A bought
    // item's button shows its child named `ownedMark` instead of its other children (the
    // coin and the price).
    engine::Color canBuyTint = engine::Color::White();
    engine::Color cannotBuyTint = engine::Color::White();
    engine::Color ownedTint = engine::Color::White();
    static constexpr const char* ownedMark = "OwnedLabel";

    // Marks every offer as bought, affordable or not, by the wallet as it is now.
    void ShowOffers();

    // Hides the lock icons of every ingredient already bought.
    void HideLockIcons();
    // Bound to every buy button: buys the ingredient of the button just tapped (the
    // event system's selected button), if the wallet holds its price.
    void BuyItem();

    // A price label's text as coins: the whole text must be a finite decimal number
    // without a sign ("35", "7.5"); anything else is no price.
    static std::optional<float> ParsePrice(std::string_view text);

    void RemapReferences(const engine::Remapper& remap) override;

  protected:
    void Start() override;
    void OnEnable() override;
    // The wallet changes under the shop (a purchase, coins won elsewhere): the offers
    // are marked again whenever the balance or the purchases differ from those shown.
    void Update() override;

  private:
    void ShowCoins() const;

    float shownCoins_ = 0;
    size_t shownPurchases_ = 0;
    bool shown_ = false;
};

}  // namespace shop
