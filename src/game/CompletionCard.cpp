/*
 * Plays the end-of-level card: earned stars fill one by one while coins fly to the wallet and its
 * number counts up. Start notes the coins held at the beginning, and OnOpened compares them with
 * the present amount, so Start has to run before the reward is added. OnOpened then starts two
 * coroutines, FillStars and CountUp, which run side by side and share no values.
 */
#include "game/CompletionCard.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Tween.h"
#include "progress/CoinText.h"
#include "progress/SaveLevel.h"
#include "services/CoinAnimation.h"
#include "services/Sounds.h"

namespace game {

using engine::Ref;
using progress::SaveLevel;
using services::CoinAnimation;
using services::Sounds;

void CompletionCard::RemapReferences(const engine::Remapper& remap) {
    remap(news);
    remap(stars);
    remap(rewardCoin);
    remap(wallet);
    remap(walletCoin);
    remap(coinFly);
}

void CompletionCard::Start() {
    if (SaveLevel::Instance) coinsAtStart_ = SaveLevel::Instance->coinNumber;
}

void CompletionCard::OnOpened() {
    // The flag is set before anything else can return, so the card plays at most once.
    if (opened_) return;
    opened_ = true;
    const SaveLevel* purse = SaveLevel::Instance.Get();
    if (!purse) return;
    const float after = purse->coinNumber;
    if (news)
        news->SetActive(
            progress::ShopNews::Reached(offers, purse->itemPurchased, coinsAtStart_, after));

    // The stars the screen controller lit are the ones that fill, in order.
    std::vector<Ref<engine::Image>> earned;
    // The sprite has to be read before it is replaced, as its path is the only sign here that a
    // star was earned.
    for (const Ref<engine::Image>& star : stars) {
        if (!star) continue;
        if (star->sprite.resourcePath == kStarSprite) earned.push_back(star);
        star->sprite = engine::LoadSprite(kEmptyStarSprite);
    }
    // The list is moved into the coroutine's own parameter, because the local one is gone when the
    // stars fill.
    StartCoroutine(FillStars(std::move(earned)));

    const float earnedCoins = after - coinsAtStart_;
    if (earnedCoins <= 0 || !wallet || !rewardCoin || !coinFly) return;
    // Half coins round up, so 2.5 earned coins fly as 3, unless kMostCoins is lower.
    const int coins = std::min(static_cast<int>(std::ceil(earnedCoins)), CoinAnimation::kMostCoins);
    wallet->text = progress::CoinText(coinsAtStart_);
    StartCoroutine(CountUp(coinsAtStart_, after, coins));
}

engine::Routine CompletionCard::FillStars(std::vector<Ref<engine::Image>> earned) {
    co_await engine::Wait(kFirstStar);
    for (Ref<engine::Image>& star : earned) {
        if (!star) continue;
        star->sprite = engine::LoadSprite(kStarSprite);
        engine::Tweens().Pulse(star->node(), {1.35f, 1.0f}, 0.12f);
        Sounds::Play(Sounds::kStarFill);
        ++starsShown_;
        co_await engine::Wait(kStarStep);
    }
}

engine::Routine CompletionCard::CountUp(float before, float after, int coins) {
    co_await engine::Wait(kFlightStart);
    // The references are tested again, since the objects may have gone during the wait.
    if (!coinFly || !rewardCoin || !wallet) co_return;
    const engine::Vec3 from = rewardCoin->Position();
    // A copy flies, under the same parent, and coinFly itself stays unchanged as the template.
    engine::Node& flight = engine::Instantiate(*coinFly, coinFly->Parent());
    flight.SetActive(true);
    flight.SetPosition(from);
    const engine::Vec3 to = walletCoin ? walletCoin->Position() : wallet->node().Position();
    flight.GetComponent<CoinAnimation>()->Initialize(1, coins, from, to);
    // The first coin lands when the flight's two moves are over, one more every step.
    co_await engine::Wait(CoinAnimation::afterBornMove + CoinAnimation::moveTocounter);
    // A coin a landing; the last one brings the half coin of a first level along.
    for (int k = 1; k <= coins && wallet; ++k) {
        // From 10 to 12.5 with 3 coins the text goes 11, 12, 12.5. When the coin count was capped,
        // the last landing jumps over the rest.
        wallet->text =
            progress::CoinText(k < coins ? std::min(after, before + static_cast<float>(k)) : after);
        engine::Tweens().Pulse(wallet->node(), {1.15f, 1.0f}, 0.02f);
        Sounds::Play(Sounds::kCoinTick);
        co_await engine::Wait(CoinAnimation::coingenerateTime);
    }
    // Whatever the steps' sums, the wallet ends as it stands.
    if (wallet && SaveLevel::Instance)
        wallet->text = progress::CoinText(SaveLevel::Instance->coinNumber);
}

}  // namespace game
