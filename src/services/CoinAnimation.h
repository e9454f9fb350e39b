#pragma once
// A reward being paid, shown: a burst of coins springs up at a start point, scatters a
// little and flies to an end point (the coin beside a counter), spinning on the way.
// One lives on each coin fly node, a fresh copy of a template per reward (the reward
// panel's, the completion card's); the node removes itself once its last coin has landed. Purely
// visual: it credits nothing and tells its caller nothing, so the caller times its counter to the
// three durations.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Core.h"
#include "platform/engine/Node.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"

namespace services {

class CoinAnimation final : public engine::ComponentOf<CoinAnimation> {
  public:
    // Shared with the panel, which counts up in step with the landings.
    static inline float afterBornMove = 0.5f;      // start point to scatter point
    static inline float moveTocounter = 1.0f;      // scatter point to end point
    static inline float coingenerateTime = 0.05f;  // between two coins of a burst
    // The most coins one burst creates, whatever the reward.
    static constexpr int kMostCoins = 15;
    // Half the scatter square's side on a screen as wide as the reference resolution.
    static constexpr float kScatter = 175;
    static constexpr float kScatterZ = 100;
    static constexpr const char* kCoinSprite = "RewardPanel/Star-Coin";

    // Set in the scene. The coins are copies of this node, so they go under a node
    // outside it; `canvas` is the interface root whose scaler gives the reference width.
    engine::Ref<engine::Node> parentClass;
    engine::Ref<engine::Node> coins;
    engine::Ref<engine::Node> canvas;

    int32_t resourceType = 0;
    int32_t totalRemove = 0;    // coins this burst creates
    int32_t resourceAdded = 0;  // coins created so far; the index of the one being made
    std::vector<engine::Ref<engine::Node>> resourceSprite;  // created and not yet landed
    std::string spriteName;
    int32_t totalSprite = 0;
    engine::Vec3 startPos;
    engine::Vec3 endPos;
    int32_t removeIndex = 0;

    CoinAnimation() = default;
    // A copy (every coin is one) carries the scene's settings, never a burst in progress:
    // a coin must not think it owns the coins flying beside it.
    CoinAnimation(const CoinAnimation& other);

    void Initialize(int _type, int _total, engine::Vec3 _startPos, engine::Vec3 _endPos);
    void showResourcefly();
    engine::Routine sequence(float waitTime);
    void addResource();
    void FinishFlying(engine::Node& coin);
    void CheckRemain();

    // Half the side of the scatter square, in screen pixels, and the screen pixels per
    // unit of the interface canvas the coins fly on.
    float ScatterPixels() const;
    float PixelsPerCanvasUnit() const;

    void RemapReferences(const engine::Remapper& remap) override;

  protected:
    // A flight cut short (its panel closed, its node destroyed) takes the coins still
    // in the air with it; they would otherwise hang where they stopped.
    void OnDestroy() override;
};

}  // namespace services
