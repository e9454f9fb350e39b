#pragma once
// The ingredient shop on the start screen. The shop node's first child holds one node
// per ingredient, named as the purchase is recorded ("drink yellow"); each has its two
// lock icons at children 1 and 2 and a buy button whose child 1 is the price label.
// The price lives only in that label. Buying takes the coins, records the ingredient
// (which may open level screens) and hides the locks; there is no selling.

#include <optional>
#include <string_view>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"

namespace game {
class UIManager;
}

namespace shop {

class ShopManager final : public engine::ComponentOf<ShopManager> {
  public:
    // The start screen's controller: its coin label is refreshed after a purchase.
    engine::Ref<game::UIManager> ui;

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
};

}  // namespace shop
