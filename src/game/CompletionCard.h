#pragma once
// The completion card as it opens: news of the shop when this level's reward first
// reached the cheapest ingredient still locked.

#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Node.h"
#include "progress/ShopNews.h"

namespace game {

class CompletionCard final : public engine::ComponentOf<CompletionCard> {
  public:
    static constexpr const char* kShopNews = "New orders in the shop!";

    engine::Ref<engine::Node> panel;  // the completion panel: its opening starts the show
    engine::Ref<engine::Node> news;   // the line kShopNews, hidden at rest
    std::vector<progress::IngredientOffer> offers;  // the ingredient shop's

    bool Opened() const { return opened_; }

    void RemapReferences(const engine::Remapper& remap) override;

  protected:
    void Start() override;
    void Update() override;

  private:
    void OnOpened();
    float coinsAtStart_ = 0;  // nothing else pays during a level
    bool opened_ = false;
};

}  // namespace game
