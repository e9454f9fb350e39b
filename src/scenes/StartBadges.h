#pragma once
// The start screen's badges: a mark on the SHOP button while an ingredient can be bought
// with the coins in the wallet ("ShopBadge"), and on the REWARDS button while a box can be
// opened ("RewardsBadge").

#include <functional>

#include "platform/engine/Component.h"
#include "platform/engine/Node.h"

namespace scenes {

struct Content;

// Keeps its mark shown exactly while `shows` says so, looking again a few times a
// second (a purchase, a paid box or a video's keys change the answer).
class Badge final : public engine::ComponentOf<Badge> {
  public:
    static constexpr float kLookEvery = 0.25f;
    std::function<bool()> shows;
    engine::Ref<engine::Node> mark;

    void Refresh();
    void RemapReferences(const engine::Remapper& remap) override;

  protected:
    void OnEnable() override;
    void Update() override;

  private:
    float sinceLook_ = kLookEvery;
};

// On the buttons "ShowShopPanelNew" and "OpenRewardPanel" under `canvas`.
void AddStartBadges(engine::Node& canvas, const Content& content);

}  // namespace scenes
