/*
 * Puts a "!" mark on the start screen's shop and rewards buttons and shows or hides it by asking a
 * condition again at intervals. AddStartBadges finds the buttons by name, so they must already be
 * on the canvas; a button that is not found gets no mark.
 */
#include "scenes/StartBadges.h"

#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "progress/SaveLevel.h"
#include "progress/ShopNews.h"
#include "rewards/RewardsBadge.h"
#include "scenes/Content.h"
#include "scenes/SceneKit.h"

namespace scenes {

using namespace kit;

void Badge::RemapReferences(const engine::Remapper& remap) {
    remap(mark);
}

void Badge::Refresh() {
    sinceLook_ = 0;
    if (mark && shows) mark->SetActive(shows());
}

// Looks at the next frame: at the scene's start the wallet has not been read yet.
void Badge::OnEnable() {
    sinceLook_ = kLookEvery;
}

// Refresh sets the count back to zero, so time beyond the interval is dropped, not carried over.
void Badge::Update() {
    sinceLook_ += engine::DeltaTime();
    if (sinceLook_ >= kLookEvery) Refresh();
}

namespace {

void Mark(Node& button, const std::string& name, std::function<bool()> shows) {
    // On the button's upper right corner, over its edge.
    Node& mark = ImageNode(button, name, "UI/button-round", kTopRight, {-18, -14}, {84, 84}, kGold);
    mark.GetComponent<engine::Image>()->raycastTarget = false;
    Label(mark, "Label", "!", kCenter, {0, 2}, {60, 70}, 58, kBrown, true);
    // The badge sits on the button, not on the mark, so hiding the mark leaves the component that
    // must show it again on an active node.
    auto& badge = button.AddComponent<Badge>();
    badge.mark = &mark;
    badge.shows = std::move(shows);
}

}  // namespace

void AddStartBadges(Node& canvas, const Content& content) {
    std::vector<progress::IngredientOffer> offers;
    for (const ShopOffer& offer : content.shop) offers.push_back({offer.ingredient, offer.price});
    if (Node* shop = canvas.FindDeep("ShowShopPanelNew"))
        Mark(*shop, "ShopBadge", [offers] {
            // Fetched at each look; without a wallet the mark stays hidden.
            const progress::SaveLevel* wallet = progress::SaveLevel::Instance.Get();
            return wallet &&
                   progress::ShopNews::CanBuyNow(offers, wallet->itemPurchased, wallet->coinNumber);
        });
    if (Node* rewards = canvas.FindDeep("OpenRewardPanel"))
        Mark(*rewards, "RewardsBadge", [] { return rewards::RewardsBadge::Shows(); });
}

}  // namespace scenes
