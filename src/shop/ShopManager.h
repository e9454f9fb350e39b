#pragma once
// The ingredient shop on the start screen: one offer per ingredient, whose nodes the
// scene's builder hands over (ShopManager::Offer). The price lives only in the offer's
// price label. Buying takes the coins, records the ingredient (which may open level
// screens) and hides the locks; there is no selling.

#include <optional>
#include <string_view>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Core.h"
#include "platform/engine/Object.h"

namespace engine {
class Node;
class Text;
}  // namespace engine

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

    // The nodes of one offer, as the scene builds them.
    struct Offer {
        // Named as the purchase is recorded ("drink yellow").
        engine::Ref<engine::Node> item;
        // The two lock icons: an offer whose first is off is bought.
        engine::Ref<engine::Node> veil;
        engine::Ref<engine::Node> lock;
        // The buy button (its image takes the tint) and what it shows: the coin and the
        // price until the item is bought, the owned mark once it is.
        engine::Ref<engine::Node> button;
        engine::Ref<engine::Node> coin;
        engine::Ref<engine::Text> price;
        engine::Ref<engine::Node> owned;
    };
    // Set by the scene, in the order of the grid.
    std::vector<Offer> offers;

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
    // The offer whose buy button `button` is; none for any other node.
    const Offer* OfferOf(const engine::Node* button) const;

    float shownCoins_ = 0;
    size_t shownPurchases_ = 0;
    bool shown_ = false;
};

}  // namespace shop
