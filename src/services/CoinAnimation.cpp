/*
 * Shows a burst of coins flying from one point to another. Initialize stores the burst and starts
 * a coroutine that makes one coin per interval; each coin then flies on its own tween and reports
 * its landing to FinishFlying. The list of coins in the air decides the lifetime: when it is empty
 * at a check, the node destroys itself.
 */
#include "services/CoinAnimation.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Canvas.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Tween.h"
#include "platform/engine/Widgets.h"
#include "services/FreshRandom.h"

namespace services {

using engine::Node;
using engine::Vec3;

// Leaves the list of flying coins empty in the copy. Each coin carries this component, so with a
// copied list the first coin to land would destroy the others from its own OnDestroy.
CoinAnimation::CoinAnimation(const CoinAnimation& other)
    : ComponentOf(other),
      parentClass(other.parentClass),
      coins(other.coins),
      canvas(other.canvas),
      spriteName(other.spriteName) {}

void CoinAnimation::RemapReferences(const engine::Remapper& remap) {
    remap(parentClass);
    remap(coins);
    remap(canvas);
}

void CoinAnimation::Initialize(int _type, int _total, Vec3 _startPos, Vec3 _endPos) {
    resourceType = _type;
    // A reward of 40 shows 15 coins and one of 8 shows 8. Zero or less makes none, and the node
    // goes as soon as the coroutine checks.
    totalRemove = _total < kMostCoins ? _total : kMostCoins;
    startPos = _startPos;
    endPos = _endPos;
    removeIndex = 0;
    showResourcefly();
}

void CoinAnimation::showResourcefly() {
    resourceSprite.clear();
    totalSprite = 0;
    StartCoroutine(sequence(coingenerateTime));
}

engine::Routine CoinAnimation::sequence(float waitTime) {
    resourceAdded = 0;
    while (resourceAdded < totalRemove) {
        addResource();
        co_await engine::Wait(waitTime);
        resourceAdded += 1;
    }
    // Only a burst of no coins at all has none in the air by now (the first landing
    // comes after the last creation): it has nothing left to show and goes at once.
    CheckRemain();
}

float CoinAnimation::PixelsPerCanvasUnit() const {
    const engine::ScreenInfo& screen = engine::World().Device().Screen();
    const engine::Vec2 size = canvas->GetComponent<engine::Canvas>()->Size();
    return std::min(static_cast<float>(screen.width) / size.x,
                    static_cast<float>(screen.height) / size.y);
}

float CoinAnimation::ScatterPixels() const {
    const float width = static_cast<float>(engine::World().Device().Screen().width);
    return width / canvas->GetComponent<engine::CanvasScaler>()->referenceResolution.x * kScatter;
}

void CoinAnimation::addResource() {
    core::Random rnd = FreshRandom();
    // The scatter square is drawn in screen pixels; the coins fly on the canvas.
    const float r = ScatterPixels();
    const float ppu = PixelsPerCanvasUnit();
    // The start goes to pixels, a whole pixel is drawn, and the result goes back to canvas units.
    // With x = 200, 0.5 pixels per unit and r = 87.5, the bounds are 12 and 187, which is 24 to
    // 374 on the canvas.
    const float sx = startPos.x * ppu, sy = startPos.y * ppu;
    const int x = rnd.Next(static_cast<int>(sx - r), static_cast<int>(sx + r));
    const int y = rnd.Next(static_cast<int>(sy - r), static_cast<int>(sy + r));
    const Vec3 scatter{static_cast<float>(x) / ppu, static_cast<float>(y) / ppu, kScatterZ};

    Node& coin = engine::Instantiate(node(), parentClass.Get());
    coin.SetActive(true);
    coin.name = std::to_string(resourceAdded);
    coin.SetPosition(startPos);
    auto& image = coin.AddComponent<engine::Image>();
    image.sprite = engine::LoadSprite(kCoinSprite);
    // Coins fly over the board: a tap on a slot beneath one must still reach the slot.
    image.raycastTarget = false;
    resourceSprite.emplace_back(&coin);

    engine::TweenManager& tweens = engine::Tweens();
    engine::Ref<CoinAnimation> self(this);
    engine::Ref<Node> landing(&coin);
    engine::Sequence& move = tweens.NewSequence(*this);
    move.Append(tweens.Move(coin, scatter, afterBornMove))
        .Append(tweens.Move(coin, endPos, moveTocounter));
    move.SetEase(engine::Ease::Linear).OnComplete([self, landing] {
        if (self && landing) self->FinishFlying(*landing);
    });

    engine::Sequence& spin = tweens.NewSequence(coin);
    spin.Append(tweens.Rotate(coin, {0, 180, 0}, 0.5f, engine::RotateMode::Fast))
        .Append(tweens.Rotate(coin, {0, 360, 0}, 0.5f, engine::RotateMode::Fast));
}

void CoinAnimation::FinishFlying(Node& coin) {
    // Entries whose node is already gone are dropped as well; left in, they would keep the list
    // from ever emptying.
    std::erase_if(resourceSprite, [&](const engine::Ref<Node>& c) { return !c || c == &coin; });
    engine::Destroy(coin);
    CheckRemain();
}

void CoinAnimation::CheckRemain() {
    if (resourceSprite.empty()) engine::Destroy(node());
}

void CoinAnimation::OnDestroy() {
    // The coins hang under `parentClass`, outside this node, so destroying the node would not take
    // them along.
    for (const engine::Ref<Node>& coin : resourceSprite)
        if (coin) engine::Destroy(*coin);
    resourceSprite.clear();
}

}  // namespace services
