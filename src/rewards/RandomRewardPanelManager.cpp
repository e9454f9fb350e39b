/*
 * Runs a board of locked slots that a player opens with keys to win coins. Enabling the panel
 * deals a new board; a tap then pays the coins and spends the key in one stored purchase, and only
 * afterwards plays the key flight, the reveal, the flying coins and the count-up. Because the
 * wallet runs ahead of the display, uncounted_ holds the coins paid but not yet shown. A new deal
 * or closing the panel drops what is still moving, and the number in board_ tells late callbacks
 * that their board is gone. A tap without keys leads to a rewarded video instead.
 */
#include "rewards/RandomRewardPanelManager.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string>
#include <system_error>

#include "platform/core/FloatText.h"
#include "platform/core/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/RectTransform.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Tween.h"
#include "progress/CoinText.h"
#include "progress/PlayerPrefs.h"
#include "progress/PrefKeys.h"
#include "progress/Purchase.h"
#include "progress/SaveLevel.h"
#include "services/CoinAnimation.h"
#include "services/FreshRandom.h"
#include "services/MobileAdsManager.h"
#include "services/Sounds.h"
#include "services/Vibration.h"

namespace rewards {

using engine::Node;
using engine::Ref;
using engine::Routine;
using engine::Vec3;
using engine::Wait;
using progress::PlayerPrefs;
using progress::PrefKeys;
using services::CoinAnimation;
using services::FreshRandom;

Ref<RandomRewardPanelManager> RandomRewardPanelManager::Instance;

namespace {

constexpr int kLocked = -1;

constexpr float kKeyFlight = 0.5f;
constexpr float kKeyPause = 0.2f;  // after the key arrives, before the lock opens
constexpr float kRevealPause = 0.3f;
constexpr Vec3 kBurstScale{3, 3, 1};
constexpr float kBurstGrow = 0.3f;
constexpr float kBurstAlpha = 0.7f;
constexpr float kBurstFade = 0.2f;
constexpr float kBounceHeight = 20;
constexpr float kBounceStep = 0.2f;
constexpr Vec3 kCounterPulse{1.2f, 1.2f, 1.0f};
constexpr float kCounterPulseStep = 0.02f;
constexpr int64_t kVibrationMs = 200;
constexpr float kNoAdSeconds = 0.5f;
constexpr int kKeysForAVideo = 3;
constexpr int kFirstKeys = 2;
constexpr float kLockPulseStagger = 0.08f;
constexpr float kLockPulsePause = 2.0f;
constexpr float kLockPulseStep = 0.4f;

constexpr const char* kOpenedSlotSprite = "RewardPanel/puzzle-game-slot";
constexpr const char* kBurstSprite = "RewardPanel/star-blust";

void Show(const Ref<Node>& node, bool shown) {
    if (node) node->SetActive(shown);
}
void Show(const Ref<engine::Text>& label, bool shown) {
    if (label) label->node().SetActive(shown);
}
void ShowChild(Node& slot, const char* child, bool shown) {
    if (Node* n = slot.Find(child)) n->SetActive(shown);
}

// A slot's node name is its number.
bool SlotNumber(const std::string& name, int& number) {
    const char* end = name.data() + name.size();
    auto [ptr, ec] = std::from_chars(name.data(), end, number);
    // The whole name has to be the number: "4" passes, "4b" stops before the end and is refused,
    // and "-1" parses but falls below the range.
    return ec == std::errc() && ptr == end && number >= 0 &&
           number < RandomRewardPanelManager::puzzleGameTotalItems;
}

}  // namespace

// A reference to a node or component inside the panel belongs in this list; one left out would
// keep a copy acting on the original's node.
void RandomRewardPanelManager::RemapReferences(const engine::Remapper& remap) {
    for (auto* ref : {&CoinImage, &CoinFly, &btnItems, &adWatchBtn, &unlockDragonBtn, &imgKeys,
                      &crossBtn, &KeyHolder, &empty})
        remap(*ref);
    for (auto* label : {&lblReward, &tapToOpen, &coinCounterText, &lblNoAd}) remap(*label);
    remap(itemBtn);
    // A copy's openings in the air are the copies of the original's; the copy drops those
    // when it deals, never the original's own.
    remap(inFlight_);
}

// ---- lifecycle ------------------------------------------------------------------

void RandomRewardPanelManager::Awake() {
    if (!Instance) Instance = Ref<RandomRewardPanelManager>(this);
}

void RandomRewardPanelManager::OnEnable() {
    InititalizeAgain();
}

void RandomRewardPanelManager::OnDisable() {
    // Destroyed with its scene, the panel takes all it made along anyway.
    if (!IsDestroyed()) DropOpeningsInFlight();
}

void RandomRewardPanelManager::DropOpeningsInFlight() {
    // Callbacks compare this number with the one they captured. The interval before the count-up
    // belongs to the panel itself, so destroying the nodes in flight does not end it.
    ++board_;
    // The coins are in the wallet already, so with nothing pending the next refresh of the counter
    // shows the full balance.
    uncounted_ = 0;
    StopAllCoroutines();
    for (const Ref<Node>& node : inFlight_)
        if (node) engine::Destroy(*node);
    inFlight_.clear();
    // The coroutine that would hide this label may just have been stopped.
    Show(lblNoAd, false);
}

void RandomRewardPanelManager::Track(Node& node) {
    // Nodes destroyed since, such as a key whose lock has opened, leave empty references; clearing
    // them here keeps the list from growing with each opening.
    std::erase_if(inFlight_, [](const Ref<Node>& n) { return !n; });
    inFlight_.emplace_back(&node);
}

// ---- the key bank -----------------------------------------------------------------

int RandomRewardPanelManager::getUnlockedKeysAmount() {
    const int amount = PlayerPrefs::GetInt(PrefKeys::kPuzzleGameUnlockedKeysAmount, 0);
    core::Log::Info("amount -->" + std::to_string(amount));
    return PlayerPrefs::GetInt(PrefKeys::kPuzzleGameUnlockedKeysAmount, 0);
}

void RandomRewardPanelManager::setUnlockedKeysAmount(int _amount) {
    PlayerPrefs::SetInt(PrefKeys::kPuzzleGameUnlockedKeysAmount, _amount);
}

void RandomRewardPanelManager::addUnlockedKeysAmount(int _amount) {
    // The game never stores fewer than no keys, but an edited store can: adding to such a
    // count, a video watched to the end would leave the player with no key.
    PlayerPrefs::SetInt(
        PrefKeys::kPuzzleGameUnlockedKeysAmount,
        RewardBoard::KeysAfterAdding(
            PlayerPrefs::GetInt(PrefKeys::kPuzzleGameUnlockedKeysAmount, 0), _amount));
}

bool RandomRewardPanelManager::isUnlockedKeysFulled() {
    return PlayerPrefs::GetInt(PrefKeys::kPuzzleGameUnlockedKeysAmount, 0) ==
           puzzleGameUnlockedKeysAmount;
}

void RandomRewardPanelManager::giveTwoKeyFree() {
    // Asks whether the count was ever stored, not whether it is 0, so a player who has spent every
    // key gets no second gift.
    if (PlayerPrefs::HasKey(PrefKeys::kPuzzleGameUnlockedKeysAmount)) return;
    addUnlockedKeysAmount(kFirstKeys);
    numberOfUnlockedKeys = PlayerPrefs::GetInt(PrefKeys::kPuzzleGameUnlockedKeysAmount, 0);
}

// ---- the deal -------------------------------------------------------------------------

void RandomRewardPanelManager::InititalizeAgain() {
    // Called by a button of the board too: an opening of the old board still under way
    // must not reveal, or count up, on the new one.
    DropOpeningsInFlight();
    rnd = FreshRandom();
    board = RewardBoard();
    giveTwoKeyFree();
    removePreviousItem();
    // Emptied after the old slots are destroyed, so the new ones start at index 0 and a slot's
    // place in the list equals its number.
    itemBtn.clear();
    Show(unlockDragonBtn, false);
    if (lblReward) lblReward->text = std::to_string(RewardBoard::LargestAmount());
    numberOfUnlockedKeys = getUnlockedKeysAmount();
    // The coroutine that frees the board after a key lands may have been stopped with the old
    // opening.
    canItemOpenNow = true;
    updateCoinCounter();
    // The board is shuffled before the slots are built, as building asks it which slots are open;
    // the key display comes last because it also depends on whether the board is complete.
    loadAllData();
    loadAllItems();
    loadUnlockedKeys();
}

void RandomRewardPanelManager::removePreviousItem() {
    for (const Ref<Node>& slot : itemBtn)
        if (slot) engine::Destroy(*slot);
}

void RandomRewardPanelManager::loadAllData() {
    board = RewardBoard();
    suffleItem();
}

void RandomRewardPanelManager::suffleItem() {
    board.Shuffle(rnd);
}

// Three columns, filled row by row, spaced by the template's height plus 10 across and by its
// height alone down. With a height of 200, index 0 lies at (-210, 125), index 4 at (0, -75) and
// index 8 at (210, -275).
Vec3 RandomRewardPanelManager::getItemPosition(int _index) const {
    const float h = btnItems->rectTransform()->Height();
    const float c = static_cast<float>(_index % 3);
    const float r = static_cast<float>(_index / 3);
    return {(h + 10) * (c - 1), h * (1 - r) - 75, 0};
}

void RandomRewardPanelManager::loadAllItems() {
    float delay = 0;
    for (int i = 0; i < puzzleGameTotalItems; ++i) {
        Node& slot = engine::Instantiate(*btnItems, &node());
        slot.SetActive(true);
        slot.name = std::to_string(i);
        slot.SetLocalPosition(getItemPosition(i));
        itemBtn.emplace_back(&slot);
        if (!board.IsOpen(i)) {
            ShowChild(slot, "imgLocked", true);
            ShowChild(slot, "imgUnlocked", false);
            delay += kLockPulseStagger;
            StartCoroutine(scaleAniamtion(delay, slot.Find("imgLocked")));
        } else {
            ShowChild(slot, "imgLocked", false);
            ShowChild(slot, "imgUnlocked", false);
            ShowChild(slot, "coinImage", true);
            ShowChild(slot, "lblAmount", true);
            if (Node* label = slot.Find("lblAmount"))
                label->GetComponent<engine::Text>()->text = std::to_string(PaidAmount(i));
        }
    }
}

Routine RandomRewardPanelManager::scaleAniamtion(float waitTime, Ref<Node> imgUnlocked) {
    co_await Wait(waitTime);
    if (!imgUnlocked) co_return;
    Node& lock = *imgUnlocked;
    engine::TweenManager& tweens = engine::Tweens();
    // A pause, then a short squeeze; z stays 1. It ends with its lock.
    engine::Sequence& pulse = tweens.NewSequence(lock);
    // One round takes 2.8 s: 2 s of rest, 0.4 s down to 0.9 and 0.4 s back.
    pulse.AppendInterval(kLockPulsePause)
        .Append(tweens.Scale(lock, {0.9f, 0.9f, 1.0f}, kLockPulseStep))
        .Append(tweens.Scale(lock, {1, 1, 1}, kLockPulseStep));
    pulse.SetLoops(-1, engine::LoopType::Restart);
}

void RandomRewardPanelManager::CheckKeyLeft() {
    const int keys = getUnlockedKeysAmount();
    for (int b = 1; b <= puzzleGameUnlockedKeysAmount; ++b) {
        Node* place = KeyHolder->Find("Keyplace" + std::to_string(b));
        // With two keys stored, places 1 and 2 show their key and place 3 is empty; a count above
        // the number of places fills them all.
        if (Node* key = place ? place->Find("key") : nullptr) key->SetActive(keys >= b);
    }
}

// Reads the cached numberOfUnlockedKeys for the buttons but the stored count for the key places,
// so callers bring the field up to date first.
void RandomRewardPanelManager::loadUnlockedKeys() {
    CheckKeyLeft();
    const bool keys = numberOfUnlockedKeys > 0;
    Show(adWatchBtn, !keys);
    Show(tapToOpen, keys);
    Show(KeyHolder, keys);
    if (isCollectCompleted()) {
        Show(tapToOpen, false);
        Show(adWatchBtn, false);
        Show(KeyHolder, false);
        Show(unlockDragonBtn, true);
        core::Log::Info("unlockdargon btn is set visible");
    }
}

int RandomRewardPanelManager::currentCollectableItemsIndex() const {
    return board.NextRow();
}

bool RandomRewardPanelManager::isCollectCompleted() const {
    return board.Complete();
}

int RandomRewardPanelManager::PaidAmount(int tag) const {
    const std::optional<RewardBoard::Reward> paid = board.Paid(tag);
    // kLocked (-1) stands for a slot with nothing paid, so the amount is meaningful only after the
    // slot has been opened on the board.
    return paid ? paid->amount : kLocked;
}

void RandomRewardPanelManager::updateCoinCounter() {
    if (!coinCounterText) return;
    const float wallet = progress::SaveLevel::Instance->coinNumber;
    if (uncounted_ == 0) {
        coinCounterText->text = progress::FloatText(wallet);
        return;
    }
    // A count-up that ends while later openings still have coins on their way stops
    // short of them: showing the whole wallet now, those would count on past it and then
    // drop back. From the wallet's shortest decimal, so that 65.6 less 2 reads 63.6.
    const std::string shown = progress::FloatText(wallet);
    const double value = core::FloatText::ParseFixed(shown).value_or(wallet);
    coinCounterText->text = progress::FloatText(static_cast<float>(value - uncounted_));
}

// ---- opening a slot ---------------------------------------------------------------------

void RandomRewardPanelManager::OnClickedItemBtnClicked(engine::Button* button) {
    if (!button || button->IsDestroyed()) return;
    int tag = 0;
    if (!SlotNumber(button->node().name, tag)) return;
    // Taps are refused from the payment until the key has arrived and the lock opens; after that
    // the next slot can be opened while the earlier coins are still flying.
    if (board.IsOpen(tag) || !canItemOpenNow) return;
    if (numberOfUnlockedKeys < 1) {
        watchAds();
        return;
    }
    // Next takes no slot number: the amount does not depend on which box was tapped.
    const int amount = board.Next().amount;
    // Paid and the key spent before anything moves, as one purchase: closing the panel
    // now loses nothing, and neither goes to the disk without the other. A write refused
    // leaves the box shut and the key in the bank.
    const bool paid =
        progress::Purchase("reward box " + std::to_string(tag))
            .CoinsAfter(progress::SaveLevel::Instance->coinNumber + static_cast<float>(amount))
            .Store(PrefKeys::kPuzzleGameUnlockedKeysAmount, numberOfUnlockedKeys - 1)
            .Make();
    // Nothing on the board has changed yet, so a refusal needs no undoing, and the same box can be
    // tapped again.
    if (!paid) {
        updateCoinCounter();
        return;
    }
    canItemOpenNow = false;
    // Has to precede the animation, which asks PaidAmount for this slot and would get -1 from one
    // still shut.
    board.Open(tag);
    uncounted_ += amount;
    // Brings the field level with the count the purchase stored; loadUnlockedKeys then switches
    // off the spent key, which startAnimation copies for the flight.
    numberOfUnlockedKeys -= 1;
    loadUnlockedKeys();
    startAnimation(kKeyPause, tag, amount, *button);
    services::Sounds::Play(tapReward);
    vibrate();
}

void RandomRewardPanelManager::startAnimation(float waitTime, int tag, int /*resCount*/,
                                              engine::Button& button) {
    // The key place just emptied: with two keys left, the third.
    const int k = getUnlockedKeysAmount() + 1;
    Node* place = KeyHolder->Find("Keyplace" + std::to_string(k));
    Node* key = place ? place->Find("key") : nullptr;
    Ref<engine::Button> tapped(&button);
    if (!key) {
        // More keys stored than there are places (the bank was written from elsewhere):
        // no key can be shown flying, the lock opens all the same.
        StartCoroutine(sequence(waitTime, tag, PaidAmount(tag), tapped, {}));
        return;
    }
    const Vec3 from = key->Position();
    // The copy hangs under the panel, since the key itself has just been switched off, and
    // KeyHolder too when it was the last one. That is why it is activated and placed by hand.
    Node& copy = engine::Instantiate(*key, &node());
    copy.SetActive(true);
    copy.SetPosition(from);
    Track(copy);

    engine::TweenManager& tweens = engine::Tweens();
    engine::Sequence& flight = tweens.NewSequence(copy);
    flight.Append(tweens.Move(copy, button.node().Position(), kKeyFlight));
    Ref<RandomRewardPanelManager> self(this);
    Ref<Node> flying(&copy);
    // Runs half a second later, when the panel or button may be gone, so it holds references it
    // can test instead of plain pointers.
    flight.OnComplete([self, waitTime, tag, tapped, flying] {
        if (!self) return;
        services::Sounds::Play(services::Sounds::kKeyArrival);
        self->StartCoroutine(self->sequence(waitTime, tag, self->PaidAmount(tag), tapped, flying));
    });
}

// Counted from the tap, the lock opens at 0.7 s (0.5 flight, 0.2 pause) and the amount appears at
// 1.0 s. Without a flying key the first 0.5 s falls away.
Routine RandomRewardPanelManager::sequence(float waitTime, int tag, int resCount,
                                           Ref<engine::Button> button, Ref<Node> key) {
    co_await Wait(waitTime);
    if (key) engine::Destroy(*key);
    // Freed before the slot is looked up, so a slot that no longer exists cannot leave the board
    // refusing taps.
    canItemOpenNow = true;
    Node* opened = itemBtn[static_cast<size_t>(tag)].Get();
    if (!opened) co_return;
    Node& slot = *opened;
    ShowChild(slot, "imgLocked", false);
    ShowChild(slot, "imgUnlocked", true);
    services::Sounds::Play(unlockRandom);
    if (button) addImageExplosion(*button);
    co_await Wait(kRevealPause);

    ShowChild(slot, "coinImage", true);
    ShowChild(slot, "lblAmount", true);
    ShowChild(slot, "imgUnlocked", false);
    if (Node* label = slot.Find("lblAmount"))
        label->GetComponent<engine::Text>()->text = std::to_string(resCount);
    if (!button) co_return;
    if (auto* image = button->GetComponent<engine::Image>())
        image->sprite = engine::LoadSprite(kOpenedSlotSprite);

    if (Node* coin = slot.Find("coinImage")) {
        const Vec3 p = coin->Position();
        engine::TweenManager& tweens = engine::Tweens();
        engine::Sequence& bounce = tweens.NewSequence(*coin);
        bounce.Append(tweens.Move(*coin, p + Vec3{0, kBounceHeight, 0}, kBounceStep))
            .Append(tweens.Move(*coin, p, kBounceStep));
        bounce.SetEase(engine::Ease::Linear);
    }
    showCoinAnimationAndUpdateCounter(resCount, *button);
}

void RandomRewardPanelManager::addImageExplosion(engine::Button& btn) {
    Node& burst = engine::Instantiate(*imgKeys, &btn.node());
    burst.SetLocalPosition({0, 0, 0});
    auto* image = burst.GetComponent<engine::Image>();
    image->sprite = engine::LoadSprite(kBurstSprite);
    burst.SetActive(true);

    engine::TweenManager& tweens = engine::Tweens();
    Ref<Node> shown(&burst);
    engine::Sequence& grow = tweens.NewSequence(burst);
    grow.Append(tweens.Scale(burst, kBurstScale, kBurstGrow));
    // Hidden, not destroyed: it goes with its slot.
    grow.OnComplete([shown] {
        if (shown) shown->SetActive(false);
    });
    // Outside the sequence, so it runs along with the growth: the fade is done after 0.2 s, the
    // growth after 0.3 s.
    tweens.Fade(*image, kBurstAlpha, kBurstFade);
}

void RandomRewardPanelManager::showCoinAnimationAndUpdateCounter(int resCount,
                                                                 engine::Button& button) {
    const Vec3 from = button.node().Position();
    Node& flight = engine::Instantiate(*CoinFly, &node());
    flight.SetActive(true);
    flight.SetPosition(from);
    Track(flight);
    flight.GetComponent<CoinAnimation>()->Initialize(coinsIndex, resCount, from,
                                                     CoinImage->Position());

    // One counter tick per flying coin, up to the cap; for 20 coins that is 15 ticks and 5 left
    // over.
    const int count = std::min(resCount, CoinAnimation::kMostCoins);
    // The first coin lands when this interval ends, and one more every step after it.
    engine::Sequence& wait = engine::Tweens().NewSequence(*this);
    wait.AppendInterval(CoinAnimation::afterBornMove + CoinAnimation::moveTocounter);
    Ref<RandomRewardPanelManager> self(this);
    // The number in board_ is captured by value, so a deal made during the wait makes the two
    // differ, and the old coins are neither subtracted nor counted up on the new board.
    wait.OnComplete([self, board = board_, count, leftOver = resCount - count] {
        if (!self || self->board_ != board) return;
        // Coins beyond the fifteen that fly show only in the count-up's closing refresh.
        self->uncounted_ -= leftOver;
        self->StartCoroutine(self->coinUpdater(CoinAnimation::coingenerateTime, count));
    });
}

// Tracing a prize of 20: uncounted_ is 20 after payment, 15 when the first coin lands, and 0 after
// fifteen ticks, when the closing refresh shows the whole wallet. Coins of another opening still
// pending stay subtracted.
Routine RandomRewardPanelManager::coinUpdater(float waitTime, int res) {
    for (int i = 0; i < res; ++i) {
        if (coinCounterText) {
            Node& counter = coinCounterText->node();
            engine::TweenManager& tweens = engine::Tweens();
            engine::Sequence& pulse = tweens.NewSequence(counter);
            pulse.Append(tweens.Scale(counter, kCounterPulse, kCounterPulseStep))
                .Append(tweens.Scale(counter, {1, 1, 1}, kCounterPulseStep));
        }
        vibrate();
        services::Sounds::Play(services::Sounds::kCoinTick);
        updateScoreberIncremently();
        // Lowered in step with the label, so that a refresh in the middle of this count still
        // leaves out the ticks to come.
        --uncounted_;
        co_await Wait(waitTime);
    }
    updateCoinCounter();
}

void RandomRewardPanelManager::updateScoreberIncremently() {
    if (!coinCounterText) return;
    // The wallet may hold a fraction (a first level pays 7.5): the count keeps it, so
    // 42.5 counts on as 43.5, 44.5, ... and the last step's refresh shows the wallet.
    // Text that is no number counts from 0.
    const std::string& shown = coinCounterText->text;
    const double value = core::FloatText::ParseFixed(shown).value_or(0);
    coinCounterText->text = progress::FloatText(static_cast<float>(value + 1));
}

void RandomRewardPanelManager::vibrate() {
    services::Vibration::Vibrate(kVibrationMs);
}

void RandomRewardPanelManager::watchAds() {
    auto& ads = services::MobileAdsManager::Instance;
    if (!ads || !ads->IsRewardedAdAvialable()) {
        StartCoroutine(adNotAvailable(kNoAdSeconds));
        return;
    }
    // The video may outlast the panel, so the callback tests the reference before using it.
    Ref<RandomRewardPanelManager> self(this);
    ads->ShowRewardedVideo([self](bool completed) {
        if (self) self->provideContentForViewAdd(completed);
    });
}

void RandomRewardPanelManager::provideContentForViewAdd(bool completed) {
    if (!completed) return;
    addUnlockedKeysAmount(kKeysForAVideo);
    // Read back rather than raised by 3, because KeysAfterAdding may have settled on a different
    // sum for a count below zero.
    numberOfUnlockedKeys = getUnlockedKeysAmount();
    loadUnlockedKeys();
    services::Sounds::Play(services::Sounds::kKeyArrival);
}

Routine RandomRewardPanelManager::adNotAvailable(float waitTime) {
    Show(lblNoAd, true);
    co_await Wait(waitTime);
    Show(lblNoAd, false);
}

void RandomRewardPanelManager::crossCallBack() {
    // Closing leads to OnDisable, which drops the animations; the coins and the spent key were
    // stored at the tap, so nothing is lost.
    node().SetActive(false);
}

}  // namespace rewards
