#pragma once
// The completion card as it opens: the stars the order earned fill one by one, each with
// a chime; the coins earned fly from the card's reward into its wallet, which counts up
// as they land; and news of the shop when this reward first reached the cheapest
// ingredient still locked. All of it only shows what the level has already paid.

#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Node.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Widgets.h"
#include "progress/ShopNews.h"

namespace game {

class CompletionCard final : public engine::ComponentOf<CompletionCard> {
  public:
    static constexpr const char* kShopNews = "New orders in the shop!";
    static constexpr const char* kStarSprite = "UI/star";
    static constexpr const char* kEmptyStarSprite = "UI/star-empty";
    static constexpr float kFirstStar = 0.35f;  // after the card's opening
    static constexpr float kStarStep = 0.3f;    // between two stars
    static constexpr float kFlightStart = 0.3f;

    engine::Ref<engine::Node> news;                 // the line kShopNews, hidden at rest
    std::vector<progress::IngredientOffer> offers;  // the ingredient shop's
    std::vector<engine::Ref<engine::Image>> stars;  // the card's, lit by the screen controller
    engine::Ref<engine::Node> rewardCoin;           // where the coins earned leave from
    engine::Ref<engine::Text> wallet;               // the card's wallet, which counts them up
    engine::Ref<engine::Node> walletCoin;           // its coin, where they land
    engine::Ref<engine::Node> coinFly;              // template carrying the coin flight

    // Called by the screen controller as it opens the card, whose stars and wallet it has
    // just set to what the level earned.
    void OnOpened();
    bool Opened() const { return opened_; }
    // Stars lit so far by the fill.
    int StarsShown() const { return starsShown_; }

    void RemapReferences(const engine::Remapper& remap) override;

  protected:
    void Start() override;

  private:
    engine::Routine FillStars(std::vector<engine::Ref<engine::Image>> earned);
    engine::Routine CountUp(float before, float after, int coins);
    float coinsAtStart_ = 0;  // nothing else pays during a level
    bool opened_ = false;
    int starsShown_ = 0;
};

}  // namespace game
