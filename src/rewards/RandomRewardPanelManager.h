#pragma once
// The key reward panel: a 3 x 3 board of locked slots, opened one key at a time. Every
// activation of the panel deals a fresh board whose nine coin rewards are shuffled;
// a slot pays the next reward of the shuffled table when it is opened (hand-out order,
// not the slot's place), straight into the wallet, and then shows it: the key flies to
// the slot, the lock opens with a burst, the amount shows, coins fly to the panel's
// counter and the counter counts up. Without keys a rewarded video refills them. The
// board's rules (the deal, the hand-out order, what a slot paid) are a RewardBoard: the
// panel asks it and animates the answer.
//
// The key bank (at most three keys) is the only thing kept between openings, in the
// preference store; a board is never stored. Lives and dies with its scene.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Random.h"
#include "platform/engine/Component.h"
#include "platform/engine/Core.h"
#include "platform/engine/Node.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Widgets.h"
#include "rewards/RewardBoard.h"
#include "services/Sounds.h"

namespace rewards {

class RandomRewardPanelManager final : public engine::ComponentOf<RandomRewardPanelManager> {
  public:
    // The first live panel; a later one leaves it alone, and none outlives its scene.
    static engine::Ref<RandomRewardPanelManager> Instance;

    // Most keys, also the key places; and the slots of a board.
    static constexpr int puzzleGameUnlockedKeysAmount = RewardBoard::kMostKeys;
    static constexpr int puzzleGameTotalItems = RewardBoard::kSlots;

    // Resource type codes.
    int32_t coinsIndex = 1;
    int32_t foodsIndex = 2;
    int32_t bucksIndex = 3;
    core::Random rnd;  // a new one at every deal

    // Set in the scene.
    engine::Ref<engine::Node> CoinImage;  // beside the counter; flying coins land on it
    engine::Ref<engine::Node> CoinFly;    // coin fly node template (CoinAnimation)
    engine::Ref<engine::Node> btnItems;   // slot template
    engine::Ref<engine::Node> adWatchBtn;
    engine::Ref<engine::Node> unlockDragonBtn;  // shown once the board is complete
    engine::Ref<engine::Node> imgKeys;          // image template of the burst
    engine::Ref<engine::Node> crossBtn;
    engine::Ref<engine::Text> lblReward;  // the table's largest amount
    engine::Ref<engine::Text> tapToOpen;  // the hint while the player holds keys
    engine::Ref<engine::Text> coinCounterText;
    engine::Ref<engine::Text> lblNoAd;    // shown for a moment when no video is ready
    engine::Ref<engine::Node> KeyHolder;  // children "Keyplace1".."Keyplace3", each with "key"
    // The clips of an opening, by the names the audio service plays them by.
    std::string tapReward = services::Sounds::kTapReward;        // a box taps open
    std::string unlockRandom = services::Sounds::kUnlockRandom;  // its reward shows
    engine::Ref<engine::Node> empty;

    // The nine slot nodes of the board, by slot number; empty before the first deal.
    std::vector<engine::Ref<engine::Node>> itemBtn;
    bool canItemOpenNow = false;  // a tap may start opening a slot
    // The board dealt: its rewards in hand-out order and what each slot paid.
    RewardBoard board;
    int32_t numberOfUnlockedKeys = 0;  // the panel's copy of the key bank
    int32_t staticFoodLabelValue = 0;
    int32_t staticCoinLabelValue = 0;
    int32_t staticBuckLabelValue = 0;

    // ---- the board -------------------------------------------------------------
    // Deals a new board; runs each time the panel becomes active.
    void InititalizeAgain();
    void removePreviousItem();
    void loadAllData();
    void suffleItem();
    void loadAllItems();
    // Local position of a slot in the panel: 3 x 3 from the top left, 75 below the centre.
    engine::Vec3 getItemPosition(int _index) const;
    engine::Routine scaleAniamtion(float waitTime, engine::Ref<engine::Node> imgUnlocked);
    void loadUnlockedKeys();
    void CheckKeyLeft();
    int currentCollectableItemsIndex() const;
    bool isCollectCompleted() const;
    // The wallet, less the coins of openings still to count up.
    void updateCoinCounter();
    void giveTwoKeyFree();

    // ---- the key bank, straight in the preference store ---------------------------
    static int getUnlockedKeysAmount();
    static void setUnlockedKeysAmount(int _amount);  // no cap
    static void addUnlockedKeysAmount(int _amount);  // capped at three, from no fewer than none
    static bool isUnlockedKeysFulled();

    // ---- opening a slot -----------------------------------------------------------
    // The click of every slot, with the slot's own button.
    void OnClickedItemBtnClicked(engine::Button* button);
    void watchAds();
    void crossCallBack();

    void startAnimation(float waitTime, int tag, int resCount, engine::Button& button);
    engine::Routine sequence(float waitTime, int tag, int resCount,
                             engine::Ref<engine::Button> button, engine::Ref<engine::Node> key);
    void addImageExplosion(engine::Button& btn);
    void showCoinAnimationAndUpdateCounter(int resCount, engine::Button& button);
    engine::Routine coinUpdater(float waitTime, int res);
    void updateScoreberIncremently();
    void vibrate();
    void provideContentForViewAdd(bool completed);
    engine::Routine adNotAvailable(float waitTime);

    void RemapReferences(const engine::Remapper& remap) override;

  protected:
    void Awake() override;
    void OnEnable() override;
    // The board is dropped: whatever an opening still had in the air goes with it.
    void OnDisable() override;

  private:
    // Ends what openings of the board still have running: the key copies and coin
    // flights go, the pending count-ups never start, the no-video notice hides. What
    // they paid stays paid (it was booked at the tap).
    void DropOpeningsInFlight();
    // A key copy or coin flight of an opening, for DropOpeningsInFlight.
    void Track(engine::Node& node);
    // Counts the boards dealt and dropped, so that a timer of an old board finds it gone.
    uint64_t board_ = 0;
    // What slot `tag` paid, as its label shows it; -1 while it is locked.
    int PaidAmount(int tag) const;
    // Coins paid at a tap and not yet counted on the counter: the counter shows the
    // wallet less these, so that overlapping openings count up one after the other.
    int uncounted_ = 0;
    std::vector<engine::Ref<engine::Node>> inFlight_;
};

}  // namespace rewards
